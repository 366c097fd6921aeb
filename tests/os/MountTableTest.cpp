// SPDX-License-Identifier: MIT
#include "platform/os/MountTable.h"
#include "platform/os/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Checks how a mount table in the system's text format becomes a set of drive letters.
// ParseMountTable splits the text into entries, and DrivesFromMounts picks and sorts them, asking
// a probe about devices, and returns the drive table. The sample text and SampleProbe take the
// place of real hardware, so those results are the same on any machine; only the last test reads
// the running system. The literal is raw, so \040 reaches the parser as a backslash and three
// digits.
const char* const SampleMounts = R"(sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0
proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0
udev /dev devtmpfs rw,nosuid,relatime,size=8000000k 0 0
/dev/nvme0n1p2 / ext4 rw,relatime 0 0
/dev/nvme0n1p1 /boot/efi vfat rw,relatime 0 0
tmpfs /run tmpfs rw,nosuid,nodev 0 0
tmpfs /run/user/1000 tmpfs rw,nosuid,nodev 0 0
/dev/sdb1 /run/media/anna/FOTO\040VACANZE vfat rw,nosuid,nodev 0 0
//nas/foto /mnt/nas cifs rw,relatime 0 0
server:/export /mnt/backup nfs4 rw,relatime 0 0
/dev/sr0 /media/anna/CD iso9660 ro,nosuid,nodev 0 0
/dev/sdc1 /data ext4 rw,relatime 0 0
tmpfs /mnt/ram tmpfs rw 0 0
devpts /dev/pts devpts rw 0 0
tmpfs /tmp tmpfs rw 0 0
cgroup2 /mnt/cgroup cgroup2 rw 0 0
/dev/sdd1 /srv/chiavetta ext4 rw 0 0
/dev/loop3 /snap/core/1234 squashfs ro 0 0
this line is broken
short line

/dev/sde1 /home/anna/d\134isco\011due exfat rw 0 0
)";

// Only /dev/sdd1 is called removable here, as nothing in its mount line says so. /dev/sdb1 gets no
// such answer, yet is expected to be removable from its mount line alone.
TDeviceProbe SampleProbe() {
    TDeviceProbe probe;
    probe.IsRemovable = [](const std::string& device) { return device == "/dev/sdd1"; };
    probe.Label = [](const std::string& device) -> std::string {
        if (device == "/dev/nvme0n1p2")
            return "Sistema";
        if (device == "/dev/sdb1")
            return "FOTO VACANZE";
        return "";
    };
    return probe;
}

TEST(MountTable, ParsesFieldsAndOctalEscapes) {
    const auto mounts = ParseMountTable(SampleMounts);
    // Three fields are enough for an entry, so the line of four words counts and takes index 18,
    // while the line of two words and the empty one drop out. That puts /dev/sde1 at index 19.
    ASSERT_EQ(mounts.size(), 20u) << "the broken and short lines are skipped";
    EXPECT_EQ(mounts[3].Source, "/dev/nvme0n1p2");
    EXPECT_EQ(mounts[3].MountPoint, "/");
    EXPECT_EQ(mounts[3].Type, "ext4");
    EXPECT_EQ(mounts[3].Options, "rw,relatime");
    EXPECT_EQ(mounts[7].MountPoint, "/run/media/anna/FOTO VACANZE");
    // \134 is 92, a backslash, and \011 is 9, a tab.
    EXPECT_EQ(mounts[19].MountPoint, "/home/anna/d\\isco\tdue");
    EXPECT_EQ(ParseMountTable("a b\nc d e\n\\0 \\12 \\1234 x").size(), 2u);
    // An escape needs three octal digits, so \12 stays as it is. In \1234 the first three give 64
    // + 16 + 3 = 83, the letter S, and the 4 follows as plain text.
    EXPECT_EQ(ParseMountTable("\\0 \\12 \\1234 x")[0].MountPoint, "\\12");
    EXPECT_EQ(ParseMountTable("\\0 \\12 \\1234 x")[0].Type, "S4");
}

struct DriveCase {
    char letter;
    const char* root;
    TDriveKind kind;
    const char* label;
    const char* network;
    bool caseSensitive;
};

TEST(MountTable, GivesLettersInMountPointOrderWithKindsAndLabels) {
    const TDriveTable drives = DrivesFromMounts(ParseMountTable(SampleMounts), SampleProbe());
    // The roots are in text order, which decides the letters, not the order of the mounts. vfat,
    // exfat and cifs ignore case; the other types here do not. A tmpfs gets a letter at /mnt/ram
    // but not at /run or /tmp.
    const DriveCase cases[] = {
        {'c', "/", TDriveKind::Fixed, "Sistema", "", true},
        {'d', "/data", TDriveKind::Fixed, "", "", true},
        {'e', "/home/anna/d\\isco\tdue", TDriveKind::Fixed, "", "", false},
        {'f', "/media/anna/CD", TDriveKind::CDRom, "", "", true},
        {'g', "/mnt/backup", TDriveKind::Remote, "", "server:/export", true},
        {'h', "/mnt/nas", TDriveKind::Remote, "", "//nas/foto", false},
        {'i', "/mnt/ram", TDriveKind::RamDisk, "", "", true},
        {'j', "/run/media/anna/FOTO VACANZE", TDriveKind::Removable, "FOTO VACANZE", "", false},
        {'k', "/srv/chiavetta", TDriveKind::Removable, "", "", true},
    };
    uint32_t mask = 0;
    for (const DriveCase& c : cases) {
        // Collects the expected letters, c: as bit 2 up to k: as bit 10, so the final comparison
        // also catches a drive that no row names.
        mask |= 1u << (c.letter - 'a');
        const TDrive* d = drives.Find(c.letter);
        ASSERT_NE(d, nullptr) << c.letter;
        EXPECT_EQ(d->Root, c.root) << c.letter;
        EXPECT_EQ(d->Kind, c.kind) << c.letter;
        EXPECT_EQ(d->Label, c.label) << c.letter;
        EXPECT_EQ(d->NetworkName, c.network) << c.letter;
        EXPECT_EQ(d->CaseSensitive, c.caseSensitive) << c.letter;
        EXPECT_TRUE(d->HasMedium);
    }
    EXPECT_EQ(drives.Mask(), mask) << "pseudo and system mounts get no letter";
}

TEST(MountTable, LaterMountHidesEarlierAndLettersRunOutAtZ) {
    std::string text = "/dev/sda1 /mnt/x ext4 rw 0 0\nnone /mnt/x tmpfs rw 0 0\n";
    // Starting at 10 keeps two digits in each number, so text order and number order agree from
    // m10 to m39.
    for (int i = 0; i < 30; ++i)
        text +=
            "/dev/sdz" + std::to_string(i) + " /mnt/m" + std::to_string(10 + i) + " ext4 rw 0 0\n";
    const TDriveTable drives = DrivesFromMounts(ParseMountTable(text), {});
    // Bits 2 to 25. With c: taken by the root, 23 letters remain, so d: to z: go to m10 up to m32
    // and the other mounts get none.
    EXPECT_EQ(drives.Mask(), 0x03FFFFFCu) << "c: to z:";
    ASSERT_NE(drives.Find('c'), nullptr);
    EXPECT_EQ(drives.Find('c')->Root, "/") << "there is always a c:";
    EXPECT_EQ(drives.Find('d')->Root, "/mnt/m10");
    EXPECT_EQ(drives.Find('z')->Root, "/mnt/m32");
    // /mnt/x sorts after every /mnt/mNN and lost its letter with them.
    const TDriveTable few = DrivesFromMounts(
        ParseMountTable("/dev/sda1 /mnt/x ext4 rw 0 0\nnone /mnt/x tmpfs rw 0 0\n"), {});
    ASSERT_NE(few.Find('d'), nullptr);
    // The tmpfs was mounted last on /mnt/x and is the one that can be seen, so the two lines make
    // one drive.
    EXPECT_EQ(few.Find('d')->Kind, TDriveKind::RamDisk);
    EXPECT_EQ(few.Find('e'), nullptr);
}

TEST(MountTable, MachineDrivesHaveTheRootAsC) {
    // Read from the machine running the test, so only what holds on any machine is checked.
    const TDriveTable drives = SystemDrives();
    ASSERT_NE(drives.Find('c'), nullptr);
    EXPECT_EQ(drives.Find('c')->Root, "/");
    EXPECT_EQ(drives.Mask() & 3u, 0u) << "a: and b: are never given";

    // The layer takes its start from the process folder, so that is set to / here and put back for
    // later tests. Called this way, getcwd allocates the buffer, which is freed below.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir("/"), 0);
    TPosixFileSystem fs(drives);
    EXPECT_EQ(fs.CurrentDirectory(), "C:\\");
    EXPECT_EQ(fs.DriveKind("c:\\"), drives.Find('c')->Kind);
    EXPECT_EQ(chdir(old), 0);
    free(old);
}

} // namespace
