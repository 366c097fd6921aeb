// SPDX-License-Identifier: MIT
#include "platform/os/FileSystem.h"

#include "platform/os/MountTable.h"
#include "platform/os/PosixFileSystem.h"

namespace {

std::unique_ptr<TFileSystem>& Installed() {
    static std::unique_ptr<TFileSystem> fileSystem;
    return fileSystem;
}

} // namespace

// The mount table is read only when the default is built here, so mounts made later do not appear
// in it.
TFileSystem& FileSystem() {
    std::unique_ptr<TFileSystem>& fileSystem = Installed();
    if (!fileSystem)
        fileSystem = std::make_unique<TPosixFileSystem>(SystemDrives());
    return *fileSystem;
}

std::unique_ptr<TFileSystem> InstallFileSystem(std::unique_ptr<TFileSystem> fileSystem) {
    // References from FileSystem() refer to this object, so the caller must keep it while they are
    // in use.
    std::unique_ptr<TFileSystem> previous = std::move(Installed());
    Installed() = std::move(fileSystem);
    return previous;
}
