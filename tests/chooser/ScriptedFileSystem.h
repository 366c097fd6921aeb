// SPDX-License-Identifier: MIT
#pragma once
// A file system in front of the real one that a test can script: folders that refuse to be
// entered or listed, picture searches that come in a chosen order or break off, and a record
// of the mouse pointer at every step of a search.

#include "platform/rtl/Types.h"
#include "platform/os/FileSystem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TScriptedFileSystem : public TFileSystem {
  public:
    enum class TOrder { AsFound, Ascending, Descending };

    explicit TScriptedFileSystem(std::unique_ptr<TFileSystem> inner) : FInner(std::move(inner)) {}

    // Entering these program paths fails with the code.
    std::map<std::string, int> EnterErrors;
    // Listing these folders (the current directory) fails with the code.
    std::map<std::string, int> ListErrors;
    // Searches for "*.jpg" deliver their names in this order...
    TOrder JpegOrder = TOrder::AsFound;
    // ... and fail with oeAccessDenied after this many names (-1: never).
    int JpegFailAfter = -1;
    // The pointer in force as each "*.jpg" name was fetched, in order.
    std::vector<TCursor> PointerAtFetch;

    uint32_t LogicalDrives() const override { return FInner->LogicalDrives(); }
    TDriveKind DriveKind(const std::string& root) const override { return FInner->DriveKind(root); }
    int VolumeInformation(const std::string& root, TVolumeInfo& info) override {
        return FInner->VolumeInformation(root, info);
    }
    int NetworkConnection(const std::string& drive, std::string& name) const override {
        return FInner->NetworkConnection(drive, name);
    }
    int SetCurrentDirectory(const std::string& path) override;
    std::string CurrentDirectory() const override { return FInner->CurrentDirectory(); }
    int FindFirst(const std::string& pattern, std::unique_ptr<TFileSearch>& search,
                  TFindData& first) override;
    int FileAttributes(const std::string& path, uint32_t& attributes) override {
        return FInner->FileAttributes(path, attributes);
    }
    int NativePath(const std::string& path, std::string& native) const override {
        return FInner->NativePath(path, native);
    }

  private:
    std::unique_ptr<TFileSystem> FInner;
};
