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
    // Takes over `dir`, an open folder.
    TPosixSearch(DIR* dir, TNamePattern pattern);
    ~TPosixSearch() override;
    TPosixSearch(const TPosixSearch&) = delete;
    TPosixSearch& operator=(const TPosixSearch&) = delete;

    int Next(TFindData& data) override;

  private:
    DIR* FDir = nullptr;
    TNamePattern FPattern;
};

// Attributes of an entry of the folder `dirFd` (names are followed through links).
uint32_t EntryAttributes(int dirFd, const char* name, unsigned char type, int64_t& size);
