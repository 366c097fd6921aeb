// SPDX-License-Identifier: MIT
#pragma once
// The calls the file-system controls make, on the installed file system, in the run-time
// library's shape: search records, and folder changes that raise EInOutError.

#include "platform/os/FileSystem.h"

#include <memory>
#include <string>

struct TSearchRec {
    std::string Name;
    uint32_t Attr = 0;
    int64_t Size = 0; // bytes
    uint32_t ExcludeAttr = 0;
    std::unique_ptr<TFileSearch> FindHandle;
};

// What a search reports of each entry: everything, or only what tells folders, files and
// other entries apart (no read-only flag, size 0), which spares a call per entry.
enum class TFindDetail { Full, TypesOnly };

// Entries matching `path` (a folder and a name pattern). Hidden, system and folder entries
// come only when `attr` asks for them; normal and read-only files always do.
// Returns 0 with the first entry in `rec`, or the error code (2 when nothing matches).
int FindFirst(const std::string& path, uint32_t attr, TSearchRec& rec,
              TFindDetail detail = TFindDetail::Full);
// 0 with the next entry, 18 at the end, or another error code.
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// Raises EInOutError with the system's code when the folder cannot be entered.
void ChDir(const std::string& path);
bool SetCurrentDir(const std::string& path);
std::string GetCurrentDir();
bool DirectoryExists(const std::string& path);
