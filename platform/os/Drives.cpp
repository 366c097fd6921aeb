// SPDX-License-Identifier: MIT
#include "platform/os/Drives.h"

int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    return -1;
}

void TDriveTable::Set(char letter, TDrive drive) {
    const int i = DriveIndex(letter);
    if (i >= 0)
        FDrives[i] = std::move(drive);
}

// The pointer leads into the table's own slot, so it lasts no longer than the table, and a later
// Set on that letter changes what it points to.
const TDrive* TDriveTable::Find(char letter) const {
    const int i = DriveIndex(letter);
    if (i < 0 || !FDrives[i])
        return nullptr;
    return &*FDrives[i];
}

// A table with only c: and e: gives 4 + 16 = 20.
uint32_t TDriveTable::Mask() const {
    uint32_t mask = 0;
    for (int i = 0; i < 26; ++i)
        if (FDrives[i])
            mask |= uint32_t{1} << i;
    return mask;
}

char TDriveTable::FreeLetter(char from) const {
    const int start = DriveIndex(from);
    if (start < 0)
        return 0;
    // The search does not wrap round to letters before `from`.
    for (int i = start; i < 26; ++i)
        if (!FDrives[i])
            return static_cast<char>('a' + i);
    return 0;
}
