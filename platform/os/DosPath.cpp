// SPDX-License-Identifier: MIT
#include "platform/os/DosPath.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

TSplitPath SplitDosPath(std::string_view path) {
    TSplitPath given;
    // Network paths are not split: Drive, Rooted and Parts keep their defaults, so callers must
    // test Network first.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        given.Network = true;
        return given;
    }
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
        // Setting bit 0x20 makes an ASCII letter lower case: 'C' (0x43) becomes 'c' (0x63).
        given.Drive = static_cast<char>(path[0] | 0x20);
        path.remove_prefix(2);
    }
    if (!path.empty() && IsSeparator(path[0]))
        given.Rooted = true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        // Empty pieces are dropped, so "x:\a\\b\" gives just "a" and "b", and "x:\" gives no
        // parts.
        if (end > start)
            given.Parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return given;
}

// Works on its own copy of `base`: {a, b} with {.., c} gives {a, c}.
TFolderParts ApplyParts(TFolderParts base, const TFolderParts& parts) {
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!base.empty())
                base.pop_back();
            continue;
        }
        base.push_back(part);
    }
    return base;
}

std::string DosPathText(char drive, const TFolderParts& parts) {
    std::string text;
    // Clearing bit 0x20 gives upper case; `drive` must be a letter, as nothing here checks it.
    text += static_cast<char>(drive & ~0x20);
    text += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += '\\';
        text += parts[i];
    }
    return text;
}

std::string NativeJoin(const std::string& root, const TFolderParts& parts) {
    std::string native = root;
    for (const std::string& part : parts) {
        // A root that already ends in "/" gets no second one: "/" with {a} gives "/a".
        if (native.empty() || native.back() != '/')
            native += '/';
        native += part;
    }
    return native.empty() ? "/" : native;
}
