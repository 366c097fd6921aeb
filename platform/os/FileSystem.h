// SPDX-License-Identifier: MIT
#pragma once
// The operating-system calls behind the folder chooser: drives, current directory, file
// search. One interface, so the controls run the same way over the machine's drives and over
// drives made of test folders.

#include "platform/os/Drives.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

// Error codes in the numbering the program's messages are written for.
enum TOsError : int {
    oeSuccess = 0,
    oeFileNotFound = 2,
    oePathNotFound = 3,
    oeTooManyOpenFiles = 4,
    oeAccessDenied = 5,
    oeNotEnoughMemory = 8,
    oeNoMoreFiles = 18,
    oeNotReady = 21,
    oeGeneralFailure = 31,
    oeBadNetPath = 53,
    oeInvalidName = 123,
    oeNameTooLong = 206,
    oeNotADirectory = 267,
    oeCannotResolveName = 1921,
    oeNotConnected = 2250,
};

// The longest native path the system takes in one call, terminator included: a folder whose
// path is as long or longer is reached relative to the working directory when it lies at or
// below it, and refused with oeNameTooLong otherwise.
inline constexpr int MaxPath = PATH_MAX;

// File attributes as the lists test them.
inline constexpr uint32_t faReadOnly = 0x01;
inline constexpr uint32_t faHidden = 0x02;   // the name begins with "."
inline constexpr uint32_t faSysFile = 0x04;  // neither a regular file nor a folder
inline constexpr uint32_t faVolumeID = 0x08; // never reported
inline constexpr uint32_t faDirectory = 0x10;
inline constexpr uint32_t faArchive = 0x20; // never reported
inline constexpr uint32_t faAnyFile = 0x3F;

struct TVolumeInfo {
    std::string Label;
    std::string FileSystemName;
    bool CaseSensitive = true;
    bool CasePreserved = true;
};

struct TFindData {
    std::string Name; // bare name, shown form (platform/os/NameMapping.h)
    uint32_t Attributes = 0;
    int64_t Size = 0; // bytes
};

// An enumeration under way; "." and ".." are never reported.
class TFileSearch {
  public:
    virtual ~TFileSearch() = default;
    // oeSuccess with the next matching entry, oeNoMoreFiles at the end, or another error.
    virtual int Next(TFindData& data) = 0;
};

class TFileSystem {
  public:
    virtual ~TFileSystem() = default;

    // Bit 0 is a:, bit 25 is z:.
    virtual uint32_t LogicalDrives() const = 0;
    // `root` is "x:\" (or "x:"); NoRootDir for a letter without a drive or another path.
    virtual TDriveKind DriveKind(const std::string& root) const = 0;
    // Label, file-system name and case flags of the drive `root` is on; oeNotReady without
    // a medium.
    virtual int VolumeInformation(const std::string& root, TVolumeInfo& info) = 0;
    // Where a remote drive ("X:") comes from; oeNotConnected for a local drive.
    virtual int NetworkConnection(const std::string& drive, std::string& name) const = 0;

    // Relative paths resolve against the current directory; "x:" alone enters that drive's
    // remembered folder (its root when none). The process's working directory follows.
    virtual int SetCurrentDirectory(const std::string& path) = 0;
    // "X:\a\b", "X:\" at a root.
    virtual std::string CurrentDirectory() const = 0;

    // `pattern` is a folder path ending in a name pattern ("*.jpg", "x:\a\*", "b\*.*").
    // On success `first` holds the first match and `search` goes on from it; oeFileNotFound
    // when nothing matches.
    virtual int FindFirst(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                          TFindData& first) = 0;
    // As FindFirst, but the attributes need only tell folders, files and other entries
    // apart (no read-only flag, size 0): a folder's listing then costs no call per entry
    // where the file system records each entry's type.
    virtual int FindFirstTypes(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                               TFindData& first) {
        return FindFirst(pattern, search, first);
    }
    virtual int FileAttributes(const std::string& path, uint32_t& attributes) = 0;
    // The native path a program path stands for, for opening files.
    virtual int NativePath(const std::string& path, std::string& native) const = 0;
};

// The installed file system; the machine's drives unless another was installed.
TFileSystem& FileSystem();
// Puts `fileSystem` in place and hands back the one it replaces (empty if none was made).
std::unique_ptr<TFileSystem> InstallFileSystem(std::unique_ptr<TFileSystem> fileSystem);
