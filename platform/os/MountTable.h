// SPDX-License-Identifier: MIT
#pragma once
// Drives from the mount table: c: is "/", every other mount a user would open gets the next
// free letter from d: on, in mount-point order; pseudo and system mounts get none.

#include "platform/os/Drives.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TMountEntry {
    std::string Source{}; // device, share or pseudo name
    std::string MountPoint{};
    std::string Type{};
    std::string Options{};
};

// Lines of /proc/self/mounts ("source mount-point type options 0 0", blanks written as
// octal escapes such as \040). Lines with fewer than three fields are skipped.
std::vector<TMountEntry> ParseMountTable(std::string_view text);

// What the table needs to know about a block device beyond the mount table.
struct TDeviceProbe {
    std::function<bool(const std::string& device)> IsRemovable;
    std::function<std::string(const std::string& device)> Label; // empty: none
};

TDriveTable DrivesFromMounts(const std::vector<TMountEntry>& mounts, const TDeviceProbe& probe);

// The machine's own: removable flags from /sys/class/block, labels from /dev/disk/by-label,
// both read once here.
TDeviceProbe SystemDeviceProbe();
TDriveTable SystemDrives();
