// SPDX-License-Identifier: MIT
#include "platform/os/PosixSearch.h"

#include "platform/os/NameMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

// Reads a native folder entry by entry and turns each match into a name, attributes and a size.
// Next takes an entry from readdir, holds its shown name against the pattern, then gets the
// attributes from EntryType or, in a full search, from EntryAttributes. Failed calls go through
// OsErrorFromErrno, which folds errno values into the program's codes and gives oeGeneralFailure
// for those it does not list.
int OsErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return oeSuccess;
    case ENOENT:
    case ENOTDIR:
        return oePathNotFound;
    case EACCES:
    case EPERM:
        return oeAccessDenied;
    case ENAMETOOLONG:
        return oeNameTooLong;
    case ELOOP:
        return oeCannotResolveName;
    case ENOMEDIUM:
        return oeNotReady;
    case EMFILE:
    case ENFILE:
        return oeTooManyOpenFiles;
    case ENOMEM:
        return oeNotEnoughMemory;
    default:
        return oeGeneralFailure;
    }
}

uint32_t EntryAttributes(int dirFd, const char* name, unsigned char type, int64_t& size) {
    uint32_t attributes = name[0] == '.' ? faHidden : 0;
    size = 0;
    struct stat st {};
    // Flag 0 follows links, so a link to a folder counts as a folder. The type argument matters
    // only when this call fails.
    if (fstatat(dirFd, name, &st, 0) == 0) {
        if (S_ISDIR(st.st_mode)) {
            attributes |= faDirectory;
        } else if (S_ISREG(st.st_mode)) {
            size = st.st_size;
        } else {
            attributes |= faSysFile;
        }
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            attributes |= faReadOnly;
        return attributes;
    }
    // Not followable (a dangling link, or no right to look): go by what the folder says.
    if (type == DT_DIR)
        return attributes | faDirectory;
    if (type == DT_REG)
        return attributes;
    return attributes | faSysFile;
}

uint32_t EntryType(int dirFd, const char* name, unsigned char type) {
    const uint32_t hidden = name[0] == '.' ? faHidden : 0;
    switch (type) {
    case DT_DIR:
        return hidden | faDirectory;
    case DT_REG:
        return hidden;
    case DT_UNKNOWN:
    case DT_LNK: {
        int64_t size = 0;
        // A link's type says nothing of its target, and some file systems give no type, so these
        // need the stat. The read-only flag is taken out so that they report no more than the
        // other entries do.
        return EntryAttributes(dirFd, name, type, size) & ~faReadOnly;
    }
    default:
        return hidden | faSysFile;
    }
}

TPosixSearch::TPosixSearch(DIR* dir, TNamePattern pattern, bool typesOnly)
    : FDir(dir), FPattern(std::move(pattern)), FTypesOnly(typesOnly) {}

TPosixSearch::~TPosixSearch() {
    if (FDir)
        closedir(FDir);
}

int TPosixSearch::Next(TFindData& data) {
    for (;;) {
        // readdir returns null both at the end and on failure. Only errno tells the two apart, and
        // a value left by an earlier call would pass for a failure.
        errno = 0;
        const dirent* entry = readdir(FDir);
        if (!entry)
            return errno == 0 ? oeNoMoreFiles : OsErrorFromErrno(errno);
        const char* name = entry->d_name;
        // Drops just "." and ".."; names such as ".a" or "..." go on and count as hidden.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // Patterns match the name as the program shows it; most names show as they are.
        if (ShowsAsItIs(name)) {
            if (!FPattern.Matches(name))
                continue;
            data.Name = name;
        } else {
            std::string shown = ShownName(name);
            if (!FPattern.Matches(shown))
                continue;
            data.Name = std::move(shown);
        }
        // EntryType sets no size, so a reused data would otherwise keep that of an earlier entry.
        data.Size = 0;
        // The lookup takes the native name, since the shown one may differ from the bytes on disk.
        data.Attributes = FTypesOnly ? EntryType(dirfd(FDir), name, entry->d_type)
                                     : EntryAttributes(dirfd(FDir), name, entry->d_type, data.Size);
        return oeSuccess;
    }
}
