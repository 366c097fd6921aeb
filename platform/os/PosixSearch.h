// SPDX-License-Identifier: MIT
#pragma once
// Enumerating one native folder with a name pattern.

#include "platform/os/FileSystem.h"
#include "platform/os/Masks.h"

#include <dirent.h>
#include <string>

// The code for a failed call's errno. ENOENT and ENOTDIR are left to the caller, who knows
// whether the last part of the path or one before it was missing.
int OsErrorFromErrno(int err);

class TPosixSearch : public TFileSearch {
  public:
    // Takes over `dir`, an open folder. With `typesOnly`, an entry whose type the folder
    // gives is not looked at any further: no size and no read-only flag for it.
    TPosixSearch(DIR* dir, TNamePattern pattern, bool typesOnly = false);
    ~TPosixSearch() override;
    TPosixSearch(const TPosixSearch&) = delete;
    TPosixSearch& operator=(const TPosixSearch&) = delete;

    int Next(TFindData& data) override;

  private:
    DIR* FDir = nullptr;
    TNamePattern FPattern;
    bool FTypesOnly = false;
};

// Attributes of an entry of the folder `dirFd` (names are followed through links).
uint32_t EntryAttributes(int dirFd, const char* name, unsigned char type, int64_t& size);
// The same from the folder's own record of the entry's type; a stat only for links and
// entries of unknown type.
uint32_t EntryType(int dirFd, const char* name, unsigned char type);
