// SPDX-License-Identifier: MIT
#include "platform/os/PosixFileSystem.h"

#include "platform/os/NameMapping.h"
#include "platform/os/PosixSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries out file-system calls for drive-letter paths by turning them into native paths under a
// drive's root. A path goes through Resolve, which yields its drive, its parts in shown form and
// its native bytes; attribute queries, searches and NativePath then pass it to Reachable for the
// length limit, while SetCurrentDirectory enters long paths piecewise. FCurrent and FFolders hold
// the current drive and each drive's folder, and Reachable counts on the process's working
// directory being the current drive's folder.
bool IsDirectory(const std::string& native) {
    struct stat st {};
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a"; "/a" and a path without a slash give "/".
std::string Parent(const std::string& native) {
    const size_t slash = native.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : native.substr(0, slash);
}

// A missing last part is "file not found", a missing folder on the way "path not found".
int MissingError(const std::string& native) {
    return IsDirectory(Parent(native)) ? oeFileNotFound : oePathNotFound;
}

// chdir, also to a path longer than the system takes in one call: entered in pieces of whole
// names, each below the limit. Fails (errno set) where the system fails, back where it was.
int ChangeDirectory(const std::string& native) {
    if (native.size() < static_cast<size_t>(MaxPath))
        return chdir(native.c_str());
    // O_PATH asks for no read right on the folder; the descriptor serves only to return by fchdir.
    const int back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (back < 0)
        return -1;
    size_t at = 0;
    int result = 0;
    while (at < native.size()) {
        size_t end = native.size();
        if (end - at >= static_cast<size_t>(MaxPath)) {
            // Were MaxPath 10, "/aaaa/bbbb/cc" would be cut at the last slash up to index 9, which
            // is at 5: "/aaaa" is entered first, then "bbbb/cc". No slash beyond the piece's start
            // means a single name too long to enter.
            end = native.rfind('/', at + static_cast<size_t>(MaxPath) - 1);
            if (end == std::string::npos || end <= at) {
                errno = ENAMETOOLONG;
                result = -1;
                break;
            }
        }
        // The first piece starts at the root ("/"); the later ones go on from there.
        const std::string piece = native.substr(at, std::max<size_t>(end - at, 1));
        if (chdir(piece.c_str()) != 0) {
            result = -1;
            break;
        }
        // Steps over the slash, so that the next piece is relative; with it, chdir would start at
        // the root again.
        at = end + 1;
    }
    if (result != 0) {
        // The way back may set errno itself, so the value of the first failure is kept for the
        // caller.
        const int err = errno;
        const int ignored = fchdir(back);
        (void)ignored;
        errno = err;
    }
    close(back);
    return result;
}

// getcwd gives a path with its links resolved, so a root has to be resolved too before the two are
// compared. A root that realpath cannot resolve is compared as given.
std::string CanonicalRoot(const std::string& root) {
    char* real = realpath(root.c_str(), nullptr);
    if (!real)
        return root;
    std::string result = real;
    std::free(real);
    return result;
}

// The parts of `path` below `root`, if `root` holds it.
bool BelowRoot(const std::string& path, const std::string& root, TFolderParts& parts) {
    std::string rest;
    // The root "/" already ends in the slash that the last test looks for, so it needs a case of
    // its own.
    if (root == "/") {
        rest = path.substr(1);
    } else if (path == root) {
        rest.clear();
    } else if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
               path[root.size()] == '/') {
        // The slash test above keeps "/mnt/database" from counting as below "/mnt/data".
        rest = path.substr(root.size() + 1);
    } else {
        return false;
    }
    parts.clear();
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        // Repeated slashes leave empty parts, which are dropped. The others are stored in shown
        // form, because Resolve maps them back with NativeName.
        if (end > start)
            parts.push_back(ShownName(rest.substr(start, end - start)));
        start = end + 1;
    }
    return true;
}

} // namespace

TPosixFileSystem::TPosixFileSystem(TDriveTable drives) : FDrives(std::move(drives)) {
    std::string cwd;
    if (char* buffer = getcwd(nullptr, 0)) {
        cwd = buffer;
        std::free(buffer);
    }
    size_t bestLength = 0;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const TDrive* drive = FDrives.Find(letter);
        if (!drive || !drive->HasMedium)
            continue;
        const std::string root = CanonicalRoot(drive->Root);
        TFolderParts parts;
        if (!cwd.empty() && BelowRoot(cwd, root, parts) &&
            (!FCurrent || root.size() > bestLength)) {
            // With c: at "/" and d: at "/mnt/usb", a start in "/mnt/usb/pics" first picks c:
            // (length 1), then d: (length 8) with the folder "pics"; c: keeps "mnt", "usb", "pics"
            // as its own remembered folder. Of two equal roots the earlier letter stays.
            FCurrent = letter;
            FFolders[letter - 'a'] = std::move(parts);
            bestLength = root.size();
        }
    }
    if (FCurrent)
        return;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const TDrive* drive = FDrives.Find(letter);
        if (drive && drive->HasMedium) {
            FCurrent = letter;
            // On failure the process stays where it was; entering a folder reports the fault.
            const int failed = chdir(drive->Root.c_str());
            (void)failed;
            return;
        }
    }
}

int TPosixFileSystem::Resolve(const std::string& path, TResolved& out) const {
    // c_str() would end at an embedded zero byte, and the system would act on a shorter path than
    // the one given.
    if (path.find('\0') != std::string::npos)
        return oeInvalidName;
    const TSplitPath given = SplitDosPath(path);
    if (given.Network)
        return oeBadNetPath;
    out.Drive = given.Drive ? given.Drive : FCurrent;
    const TDrive* drive = FDrives.Find(out.Drive);
    if (!drive)
        return oePathNotFound;
    if (!drive->HasMedium)
        return oeNotReady;
    // "d:x.jpg" starts from the folder remembered for d:, "d:\x.jpg" from the root of d:, and
    // "x.jpg" from the folder of the current drive.
    out.Parts = ApplyParts(given.Rooted ? TFolderParts{} : FFolders[out.Drive - 'a'], given.Parts);
    TFolderParts native;
    native.reserve(out.Parts.size());
    for (const std::string& part : out.Parts)
        native.push_back(NativeName(part));
    out.Native = NativeJoin(drive->Root, native);
    return oeSuccess;
}

int TPosixFileSystem::Reachable(TResolved& target) const {
    if (target.Native.size() < static_cast<size_t>(MaxPath))
        return oeSuccess;
    // The working directory is the current folder: one at or below it is given relative to it.
    if (!FCurrent || target.Drive != FCurrent)
        return oeNameTooLong;
    const TFolderParts& here = FFolders[FCurrent - 'a'];
    // The size test comes first because std::equal reads as many target parts as the current
    // folder has. With the current folder "a", the target "a", "b", "c" becomes "./b/c", and the
    // folder itself becomes ".".
    if (target.Parts.size() >= here.size() &&
        std::equal(here.begin(), here.end(), target.Parts.begin())) {
        std::string relative = ".";
        for (size_t i = here.size(); i < target.Parts.size(); ++i)
            relative += "/" + NativeName(target.Parts[i]);
        if (relative.size() < static_cast<size_t>(MaxPath)) {
            target.Native = std::move(relative);
            return oeSuccess;
        }
    }
    return oeNameTooLong;
}

uint32_t TPosixFileSystem::LogicalDrives() const {
    return FDrives.Mask();
}

TDriveKind TPosixFileSystem::DriveKind(const std::string& root) const {
    const TSplitPath given = SplitDosPath(root);
    const TDrive* drive = given.Drive ? FDrives.Find(given.Drive) : nullptr;
    // Only a bare drive is accepted: "d:\pics" gives NoRootDir even when d: exists.
    if (!drive || !given.Parts.empty())
        return TDriveKind::NoRootDir;
    return drive->Kind;
}

int TPosixFileSystem::VolumeInformation(const std::string& root, TVolumeInfo& info) {
    const TSplitPath given = SplitDosPath(root);
    const TDrive* drive = given.Drive ? FDrives.Find(given.Drive) : nullptr;
    if (!drive)
        return oePathNotFound;
    // Counted before the medium is tested, so a request to an empty drive shows in VolumeReads
    // too.
    ++FVolumeReads[given.Drive - 'a'];
    if (!drive->HasMedium)
        return oeNotReady;
    info.Label = drive->Label;
    info.FileSystemName = drive->FileSystemName;
    info.CaseSensitive = drive->CaseSensitive;
    info.CasePreserved = drive->CasePreserved;
    return oeSuccess;
}

int TPosixFileSystem::NetworkConnection(const std::string& drive, std::string& name) const {
    const TSplitPath given = SplitDosPath(drive);
    const TDrive* found = given.Drive ? FDrives.Find(given.Drive) : nullptr;
    // A remote drive without a network name is answered like a local one.
    if (!found || found->Kind != TDriveKind::Remote || found->NetworkName.empty())
        return oeNotConnected;
    name = found->NetworkName;
    return oeSuccess;
}

int TPosixFileSystem::SetCurrentDirectory(const std::string& path) {
    if (path.empty())
        return oePathNotFound;
    TResolved target;
    if (const int error = Resolve(path, target))
        return error;
    // Reachable is not asked here, since ChangeDirectory handles long paths by itself.
    if (ChangeDirectory(target.Native) != 0) {
        const int err = errno;
        if (err == ENOENT)
            return MissingError(target.Native);
        // ENOTDIR can mean that the last part is a file or that one before it is; when the parent
        // is a folder, it is the last part.
        if (err == ENOTDIR)
            return IsDirectory(Parent(target.Native)) ? oeNotADirectory : oePathNotFound;
        return OsErrorFromErrno(err);
    }
    // Recorded only after the system has moved, so a failed call leaves the current drive and the
    // remembered folders as they were. A path on another drive makes that drive current as well.
    FCurrent = target.Drive;
    FFolders[target.Drive - 'a'] = std::move(target.Parts);
    return oeSuccess;
}

std::string TPosixFileSystem::CurrentDirectory() const {
    return FCurrent ? DosPathText(FCurrent, FFolders[FCurrent - 'a']) : std::string();
}

int TPosixFileSystem::FindFirst(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                                TFindData& first) {
    return Find(pattern, search, first, false);
}

int TPosixFileSystem::FindFirstTypes(const std::string& pattern,
                                     std::unique_ptr<TFileSearch>& search, TFindData& first) {
    return Find(pattern, search, first, true);
}

int TPosixFileSystem::Find(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                           TFindData& first, bool typesOnly) {
    search.reset();
    // Resolve sees just the folder part, so a zero byte in the name pattern has to be caught here.
    if (pattern.find('\0') != std::string::npos)
        return oeInvalidName;
    size_t split = pattern.find_last_of("\\/");
    if (split == std::string::npos && pattern.size() >= 2 && pattern[1] == ':')
        split = 1;
    // The separator stays with the folder, so "\*.jpg" searches the root and not an empty path.
    // "c:*.jpg" splits after the colon into "c:" and "*.jpg", and a bare pattern searches ".".
    const std::string folder = split == std::string::npos ? "." : pattern.substr(0, split + 1);
    const std::string name = split == std::string::npos ? pattern : pattern.substr(split + 1);
    if (name.empty())
        return oeFileNotFound;
    TResolved target;
    if (const int error = Resolve(folder, target))
        return error;
    if (const int error = Reachable(target))
        return error;
    DIR* dir = opendir(target.Native.c_str());
    if (!dir)
        return OsErrorFromErrno(errno);
    // The search object owns dir from here on. The caller gets it only together with a first
    // entry; on the error returns its destructor closes the folder and the caller's pointer stays
    // empty.
    auto found = std::make_unique<TPosixSearch>(dir, TNamePattern(name), typesOnly);
    const int error = found->Next(first);
    if (error == oeNoMoreFiles)
        return oeFileNotFound;
    if (error)
        return error;
    search = std::move(found);
    return oeSuccess;
}

int TPosixFileSystem::FileAttributes(const std::string& path, uint32_t& attributes) {
    TResolved target;
    if (const int error = Resolve(path, target))
        return error;
    if (const int error = Reachable(target))
        return error;
    struct stat st {};
    // stat follows links, so the attributes are those of a link's target and a dangling link
    // counts as missing.
    if (stat(target.Native.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return MissingError(target.Native);
        return OsErrorFromErrno(err);
    }
    attributes = 0;
    // A drive's root has no parts, so it is never reported as hidden.
    if (!target.Parts.empty() && target.Parts.back()[0] == '.')
        attributes |= faHidden;
    if (S_ISDIR(st.st_mode))
        attributes |= faDirectory;
    else if (!S_ISREG(st.st_mode))
        attributes |= faSysFile;
    // Read-only means that no one has a write bit; it does not tell whether this process may
    // write.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= faReadOnly;
    return oeSuccess;
}

// For a path over the length limit the result may be relative, and then holds only until the
// working directory changes.
int TPosixFileSystem::NativePath(const std::string& path, std::string& native) const {
    TResolved target;
    if (const int error = Resolve(path, target))
        return error;
    if (const int error = Reachable(target))
        return error;
    native = std::move(target.Native);
    return oeSuccess;
}

int TPosixFileSystem::VolumeReads(char letter) const {
    // A negative index must not reach the array; it counts as no reads.
    const int i = DriveIndex(letter);
    return i < 0 ? 0 : FVolumeReads[i];
}
