// SPDX-License-Identifier: MIT
#pragma once
// The machine's file systems as the drives a to z the chooser shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

enum class TDriveKind { Unknown, NoRootDir, Removable, Fixed, Remote, CDRom, RamDisk };

struct TDrive {
    std::string Root{}; // native folder that "x:\" stands for
    TDriveKind Kind = TDriveKind::Fixed;
    std::string Label{};       // volume label, empty when the volume has none
    std::string NetworkName{}; // remote drives: where the share comes from
    std::string FileSystemName{};
    bool HasMedium = true; // false: a removable or CD-ROM drive with nothing in it
    bool CaseSensitive = true;
    bool CasePreserved = true;
};

// One slot per letter; a letter without a drive is empty.
class TDriveTable {
  public:
    // Letters are taken in either case; anything else is ignored.
    void Set(char letter, TDrive drive);
    const TDrive* Find(char letter) const;
    // Bit 0 is a:, bit 25 is z:.
    uint32_t Mask() const;
    // The lowest free letter from `from` on, or 0 when none is left.
    char FreeLetter(char from) const;

  private:
    std::array<std::optional<TDrive>, 26> FDrives;
};

// 0..25 for a drive letter in either case, -1 for anything else.
int DriveIndex(char letter);
