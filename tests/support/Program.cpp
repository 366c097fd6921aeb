// SPDX-License-Identifier: MIT
#include "support/Program.h"

#include "app/Direct.h"
#include "dialogs/About.h"
#include "dialogs/Opzioni.h"
#include "platform/os/FileSystem.h"
#include "platform/os/MountTable.h"
#include "platform/os/PosixFileSystem.h"
#include "viewer/FImagini.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

TProgram::TProgram(const std::string& StartFolder) {
    std::error_code ec;
    FSavedDir = std::filesystem::current_path(ec).string();
    if (ec)
        FSavedDir = std::filesystem::temp_directory_path().string();
    if (chdir(StartFolder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + StartFolder);
    try {
        InstallFileSystem(std::make_unique<TPosixFileSystem>(SystemDrives()));
        H.App().SetTitle("ZRV Pictavo 1.0");
        H.App().CreateForm(FormApri);
        H.App().CreateForm(FormImages);
        H.App().CreateForm(FormOpzioni);
        H.App().CreateForm(AboutBox);
        H.App().ShowMainForm();
        H.Process();
    } catch (...) {
        // Leave the start-up folder, which the test is about to remove.
        if (chdir(FSavedDir.c_str()) != 0 && chdir("/") != 0) {
        }
        throw;
    }
}

TProgram::~TProgram() {
    if (chdir(FSavedDir.c_str()) != 0 && chdir("/") != 0) {
        // Nowhere to go back to: the next test enters its own folder anyway.
    }
}
