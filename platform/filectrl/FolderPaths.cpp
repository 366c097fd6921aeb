// SPDX-License-Identifier: MIT
#include "platform/filectrl/FolderPaths.h"

#include "platform/os/FileSystem.h"
#include "platform/os/Masks.h"

namespace {

// Splits, joins and compares folder paths as text, taking either slash as a separator. SplitFolder
// gives a root that ends in a separator and the names below it. SameFolder uses that root to ask
// the volume about case and to mark where exact comparison begins.
bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

TFolderPath SplitFolder(const std::string& path) {
    TFolderPath split;
    size_t pos = 0;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // "\\server\share": both names belong to the root.
        pos = 2;
        // For "\\nas\foto\a", `pos` goes from 2 to 6 to 11, leaving "a" as the only part.
        for (int names = 0; names < 2 && pos < path.size(); ++names) {
            const size_t end = path.find_first_of("\\/", pos);
            pos = end == std::string::npos ? path.size() : end + 1;
        }
        split.Root = path.substr(0, pos);
        if (split.Root.empty() || !IsSeparator(split.Root.back()))
            split.Root += '\\';
    } else {
        // "C:\a" gives the root "C:\"; a path without a drive gives "\".
        pos = path.size() >= 2 && path[1] == ':' ? 2 : 0;
        split.Root = path.substr(0, pos) + "\\";
        if (pos < path.size() && IsSeparator(path[pos]))
            ++pos;
    }
    while (pos < path.size()) {
        size_t end = path.find_first_of("\\/", pos);
        if (end == std::string::npos)
            end = path.size();
        // Drops the empty names that doubled or trailing separators would give.
        if (end > pos)
            split.Parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return split;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && IsSeparator(folder.back()))
        return folder + name;
    return folder + "\\" + name;
}

bool SameFolder(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    const std::string root = SplitFolder(a).Root;
    TVolumeInfo volume;
    // A volume that cannot be queried counts as ignoring case.
    if (FileSystem().VolumeInformation(root, volume) != oeSuccess || !volume.CaseSensitive)
        return SameNameIgnoringCase(a, b);
    // The drive letter never has a case of its own; the names below it do.
    return b.size() >= root.size() &&
           SameNameIgnoringCase(a.substr(0, root.size()), b.substr(0, root.size())) &&
           a.compare(root.size(), std::string::npos, b, root.size(), std::string::npos) == 0;
}
