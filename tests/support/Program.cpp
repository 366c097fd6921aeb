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
    FSavedDir = std::filesystem::current_path().string();
    if (chdir(StartFolder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + StartFolder);
    InstallFileSystem(std::make_unique<TPosixFileSystem>(SystemDrives()));
    H.App().SetTitle("ZRV Pictavo 1.0");
    H.App().CreateForm(FormApri);
    H.App().CreateForm(FormImages);
    H.App().CreateForm(FormOpzioni);
    H.App().CreateForm(AboutBox);
    H.App().ShowMainForm();
    H.Process();
}

TProgram::~TProgram() {
    if (chdir(FSavedDir.c_str()) != 0) {
        // The folder the tests started in is gone; stay where we are.
    }
}
