// SPDX-License-Identifier: MIT
#include "TempDrives.h"

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test a fresh folder under /tmp, maps drive letters onto its subfolders and installs
// that table as the file system in use. Set-up saves the working directory before a test can
// change it. Tear-down returns there, then deletes the tree entry by entry through this callback.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

} // namespace

void TempDrivesTest::SetUp() {
    FOldCwd = ProcessCwd();
    char tmpl[] = "/tmp/pictavo-os-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    FBase = tmpl;
    for (const char* dir : {"c", "d", "n"})
        MakeDir(dir);
}

void TempDrivesTest::TearDown() {
    InstallFileSystem(nullptr);
    FFs = nullptr;
    EXPECT_EQ(chdir(FOldCwd.c_str()), 0);
    // FTW_DEPTH visits a folder's contents before the folder itself, since remove() fails on a
    // folder that still holds something. FTW_PHYS removes a symbolic link itself and does not
    // follow it out of the tree.
    nftw(FBase.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

TPosixFileSystem& TempDrivesTest::Install(TDriveTable drives) {
    auto fs = std::make_unique<TPosixFileSystem>(std::move(drives));
    // Taken before the move, which leaves fs empty.
    FFs = fs.get();
    InstallFileSystem(std::move(fs));
    return *FFs;
}

TPosixFileSystem& TempDrivesTest::InstallStandardDrives() {
    TDriveTable drives;
    drives.Set('c', {.Root = Native("c"), .Kind = TDriveKind::Fixed, .Label = "SISTEMA"});
    drives.Set('d', {.Root = Native("d"), .Kind = TDriveKind::Fixed, .Label = "DATI"});
    drives.Set('n', {.Root = Native("n"), .Kind = TDriveKind::Remote, .NetworkName = "//nas/foto"});
    // Set-up makes no folder r, so this root is absent from the disk too.
    drives.Set('r', {.Root = Native("r"), .Kind = TDriveKind::Removable, .HasMedium = false});
    EXPECT_EQ(chdir(Native("c").c_str()), 0);
    return Install(std::move(drives));
}

void TempDrivesTest::MakeDir(const std::string& rel) const {
    ASSERT_EQ(mkdir(Native(rel).c_str(), 0755), 0) << rel;
}

void TempDrivesTest::MakeFile(const std::string& rel, const std::string& content) const {
    std::ofstream out(Native(rel), std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << rel;
}

std::string TempDrivesTest::ProcessCwd() {
    // With a null buffer and size 0, getcwd allocates the result with malloc, hence the free
    // deleter.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

std::string TempDrivesTest::RealPath(const std::string& native) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(native.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}
