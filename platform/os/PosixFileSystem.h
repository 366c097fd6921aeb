// SPDX-License-Identifier: MIT
#pragma once
// The file system over POSIX calls, on a table of drives whose roots are native folders.

#include "platform/os/DosPath.h"
#include "platform/os/FileSystem.h"

#include <array>

class TPosixFileSystem : public TFileSystem {
  public:
    // Maps the process's working directory to the drive whose root is its longest prefix;
    // when no drive holds it, the first drive's root becomes current.
    explicit TPosixFileSystem(TDriveTable drives);

    uint32_t LogicalDrives() const override;
    TDriveKind DriveKind(const std::string& root) const override;
    int VolumeInformation(const std::string& root, TVolumeInfo& info) override;
    int NetworkConnection(const std::string& drive, std::string& name) const override;
    int SetCurrentDirectory(const std::string& path) override;
    std::string CurrentDirectory() const override;
    int FindFirst(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                  TFindData& first) override;
    int FindFirstTypes(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                       TFindData& first) override;
    int FileAttributes(const std::string& path, uint32_t& attributes) override;
    int NativePath(const std::string& path, std::string& native) const override;

    const TDriveTable& Drives() const { return FDrives; }
    // How often a drive's volume was asked for: the drive box must leave some drives alone.
    int VolumeReads(char letter) const;

  private:
    struct TResolved {
        char Drive = 0;
        TFolderParts Parts;
        std::string Native;
    };
    // A program path made absolute against the current directory, checked for drive and
    // medium, and mapped to its native path.
    int Resolve(const std::string& path, TResolved& out) const;
    // Makes a resolved path one the system takes in one call: a path too long for that is
    // given relative to the working directory when it lies at or below the current folder,
    // and refused with oeNameTooLong otherwise.
    int Reachable(TResolved& target) const;
    int Find(const std::string& pattern, std::unique_ptr<TFileSearch>& search, TFindData& first,
             bool typesOnly);

    TDriveTable FDrives;
    char FCurrent = 0;
    std::array<TFolderParts, 26> FFolders; // each drive's remembered folder
    std::array<int, 26> FVolumeReads{};
};
