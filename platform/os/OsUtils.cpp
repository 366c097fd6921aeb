// SPDX-License-Identifier: MIT
#include "platform/os/OsUtils.h"

#include "platform/rtl/SysUtils.h"

namespace {

// Runs searches and folder changes on the object FileSystem() returns, and filters what a search
// yields. FindFirst stores the attribute bits to keep out in the record and opens the search;
// NextAllowed then pulls entries until one has none of those bits, and FindNext goes on with the
// same record. The record owns the search handle until FindClose or its own end.
int NextAllowed(TSearchRec& rec, int error, TFindData& data) {
    while (error == oeSuccess && (data.Attributes & rec.ExcludeAttr) != 0)
        error = rec.FindHandle->Next(data);
    if (error == oeSuccess) {
        rec.Name = std::move(data.Name);
        rec.Attr = data.Attributes;
        rec.Size = data.Size;
    }
    return error;
}

} // namespace

int FindFirst(const std::string& path, uint32_t attr, TSearchRec& rec, TFindDetail detail) {
    // Read-only is not in the mask, so it never keeps a file out; attr = faDirectory leaves out
    // hidden, system and volume entries.
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    TFindData data;
    const int error = detail == TFindDetail::TypesOnly
                          ? FileSystem().FindFirstTypes(path, rec.FindHandle, data)
                          : FileSystem().FindFirst(path, rec.FindHandle, data);
    if (error != oeSuccess)
        return error;
    const int result = NextAllowed(rec, oeSuccess, data);
    // Entries came, but the filter took them all, which a first call reports as nothing found.
    if (result == oeNoMoreFiles) {
        FindClose(rec);
        return oeFileNotFound;
    }
    return result;
}

int FindNext(TSearchRec& rec) {
    // A closed or never opened record counts as being at its end.
    if (!rec.FindHandle)
        return oeNoMoreFiles;
    TFindData data;
    return NextAllowed(rec, rec.FindHandle->Next(data), data);
}

void FindClose(TSearchRec& rec) {
    rec.FindHandle.reset();
}

void ChDir(const std::string& path) {
    if (const int error = FileSystem().SetCurrentDirectory(path))
        throw EInOutError(error);
}

bool SetCurrentDir(const std::string& path) {
    return FileSystem().SetCurrentDirectory(path) == oeSuccess;
}

std::string GetCurrentDir() {
    return FileSystem().CurrentDirectory();
}

bool DirectoryExists(const std::string& path) {
    uint32_t attributes = 0;
    return FileSystem().FileAttributes(path, attributes) == oeSuccess &&
           (attributes & faDirectory) != 0;
}
