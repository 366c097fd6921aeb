// SPDX-License-Identifier: MIT
#include "TempDrives.h"

namespace {

using DriveQueries = TempDrivesTest;

TEST_F(DriveQueries, DriveSetKindsLabelsAndNetworkNames) {
    TPosixFileSystem& fs = InstallStandardDrives();
    // Bit 0 stands for a:, so bits 2, 3, 13 and 17 are c:, d:, n: and r:. r: is counted although
    // it holds no medium.
    EXPECT_EQ(fs.LogicalDrives(), (1u << 2) | (1u << 3) | (1u << 13) | (1u << 17));

    // Only a drive's root has a kind, with or without the backslash. A folder below the root, an
    // unknown letter and an empty string all give NoRootDir.
    const std::pair<const char*, TDriveKind> kinds[] = {
        {"c:\\", TDriveKind::Fixed},     {"N:\\", TDriveKind::Remote},
        {"r:\\", TDriveKind::Removable}, {"r:", TDriveKind::Removable},
        {"q:\\", TDriveKind::NoRootDir}, {"c:\\windows", TDriveKind::NoRootDir},
        {"", TDriveKind::NoRootDir},
    };
    for (const auto& [root, kind] : kinds)
        EXPECT_EQ(fs.DriveKind(root), kind) << root;

    TVolumeInfo info;
    ASSERT_EQ(fs.VolumeInformation("c:\\", info), oeSuccess);
    EXPECT_EQ(info.Label, "SISTEMA");
    EXPECT_TRUE(info.CaseSensitive);
    EXPECT_TRUE(info.CasePreserved);
    EXPECT_EQ(fs.VolumeInformation("q:\\", info), oePathNotFound);

    // Preset so that a failing call can be seen to leave the caller's string alone.
    std::string name = "unchanged";
    EXPECT_EQ(fs.NetworkConnection("C:", name), oeNotConnected);
    EXPECT_EQ(name, "unchanged");
    ASSERT_EQ(fs.NetworkConnection("N:", name), oeSuccess);
    EXPECT_EQ(name, "//nas/foto");
}

TEST_F(DriveQueries, DriveWithoutMediumIsNotReadyAndItsVolumeReadsAreCounted) {
    TPosixFileSystem& fs = InstallStandardDrives();
    EXPECT_EQ(fs.VolumeReads('r'), 0);
    TVolumeInfo info;
    // The read fails but is still counted, and the count is the same whichever case the letter is
    // asked in.
    EXPECT_EQ(fs.VolumeInformation("r:\\", info), oeNotReady);
    EXPECT_EQ(fs.SetCurrentDirectory("r:"), oeNotReady);
    EXPECT_EQ(fs.VolumeReads('R'), 1) << "entering is no volume read";
    EXPECT_EQ(fs.VolumeReads('c'), 0);
}

TEST_F(DriveQueries, CaseFlagsComeFromTheDrive) {
    MakeDir("v");
    TDriveTable drives;
    // Both flags are the opposite of what c: reports in the standard set, so values fixed in the
    // code could not pass both tests.
    drives.Set('v', {.Root = Native("v"),
                     .Kind = TDriveKind::Removable,
                     .Label = "CAMERA",
                     .FileSystemName = "msdos",
                     .CaseSensitive = false,
                     .CasePreserved = false});
    TVolumeInfo info;
    ASSERT_EQ(Install(std::move(drives)).VolumeInformation("V:\\", info), oeSuccess);
    EXPECT_EQ(info.Label, "CAMERA");
    EXPECT_EQ(info.FileSystemName, "msdos");
    EXPECT_FALSE(info.CaseSensitive);
    EXPECT_FALSE(info.CasePreserved);
}

} // namespace
