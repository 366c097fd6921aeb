// SPDX-License-Identifier: MIT
#include "platform/os/MountTable.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

// The mount table writes a space in a path as \040, which is (0 << 6) | (4 << 3) | 0 = 32. A
// backslash without three octal digits after it is copied as it stands.
std::string UnescapeOctal(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto isOct = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
        // The length test must come first, since isOct reads the field without a bounds check.
        if (field[i] == '\\' && i + 3 < field.size() && isOct(i + 1) && isOct(i + 2) &&
            isOct(i + 3)) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The byte after the prefix must be "/", so "/media/usb" is under "/media" but "/media2" is not.
bool Under(std::string_view path, std::string_view tree) {
    return path == tree || (path.size() > tree.size() && path.substr(0, tree.size()) == tree &&
                            path[tree.size()] == '/');
}

bool IsPseudo(std::string_view type) {
    return OneOf(type, {"proc",     "sysfs",       "cgroup",          "cgroup2",    "devpts",
                        "devtmpfs", "mqueue",      "debugfs",         "tracefs",    "securityfs",
                        "pstore",   "bpf",         "configfs",        "fusectl",    "hugetlbfs",
                        "autofs",   "binfmt_misc", "efivarfs",        "selinuxfs",  "rpc_pipefs",
                        "nsfs",     "rootfs",      "fuse.gvfsd-fuse", "fuse.portal"});
}

bool UserMountPoint(std::string_view point) {
    // These trees are accepted before the list below is tried; otherwise "/run" would reject
    // "/run/media".
    if (Under(point, "/media") || Under(point, "/run/media") || Under(point, "/mnt"))
        return true;
    for (std::string_view tree :
         {"/proc", "/sys", "/dev", "/run", "/boot", "/efi", "/snap", "/var", "/usr", "/etc", "/tmp",
          "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"})
        if (Under(point, tree))
            return false;
    return true;
}

bool IsRemote(std::string_view type) {
    return OneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "afs",
                        "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.rclone", "fuse.s3fs",
                        "ncpfs", "coda", "lustre"});
}

bool IsCdDevice(std::string_view source) {
    const size_t slash = source.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? source : source.substr(slash + 1);
    return source.substr(0, 5) == "/dev/" &&
           (name.substr(0, 2) == "sr" || name.substr(0, 5) == "cdrom");
}

// The first kind that fits wins, so the order of the tests matters: a disc mounted under "/media"
// is a CDRom, not Removable, and a network share there is Remote.
TDrive DriveFor(const TMountEntry& m, const TDeviceProbe& probe) {
    TDrive d;
    d.Root = m.MountPoint;
    d.FileSystemName = m.Type;
    const bool device = m.Source.substr(0, 5) == "/dev/";
    if (IsRemote(m.Type)) {
        d.Kind = TDriveKind::Remote;
        d.NetworkName = m.Source;
    } else if (OneOf(m.Type, {"iso9660", "udf"}) || IsCdDevice(m.Source)) {
        d.Kind = TDriveKind::CDRom;
    } else if (OneOf(m.Type, {"tmpfs", "ramfs"})) {
        d.Kind = TDriveKind::RamDisk;
    } else if (Under(m.MountPoint, "/media") || Under(m.MountPoint, "/run/media") ||
               (device && probe.IsRemovable && probe.IsRemovable(m.Source))) {
        d.Kind = TDriveKind::Removable;
    } else {
        d.Kind = TDriveKind::Fixed;
    }
    // Both probe functions are optional and are tested before each call; without Label the drive
    // simply has no label.
    if (device && probe.Label)
        d.Label = probe.Label(m.Source);
    if (OneOf(m.Type, {"vfat", "exfat", "cifs", "smb3", "smbfs"})) {
        d.CaseSensitive = false;
    } else if (m.Type == "msdos") {
        d.CaseSensitive = false;
        d.CasePreserved = false;
    }
    return d;
}

// A file that cannot be opened gives an empty string, which IsRemovable takes as the sign to look
// elsewhere.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// With a null buffer realpath allocates the result, which must be released with free. A path that
// does not resolve is returned unchanged, so it can still serve as a map key.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// udev writes unsafe bytes of a label as \xHH.
std::string UnescapeUdev(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // "My\x20Disk" gives 2 * 16 + 0 = 32, a space. The length test keeps both digit reads
        // inside the name.
        if (i + 3 < name.size() && name.compare(i, 2, "\\x") == 0 && HexDigit(name[i + 2]) >= 0 &&
            HexDigit(name[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
            i += 3;
            continue;
        }
        out += name[i];
    }
    return out;
}

} // namespace

std::vector<TMountEntry> ParseMountTable(std::string_view text) {
    std::vector<TMountEntry> mounts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::vector<std::string> fields;
        size_t i = start;
        // Only the first four fields of a line are used; the rest are not read.
        while (i < end && fields.size() < 4) {
            while (i < end && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            size_t j = i;
            while (j < end && text[j] != ' ' && text[j] != '\t')
                ++j;
            // Unescaping waits until the field is cut out, so an escaped space in a mount point
            // does not split it.
            if (j > i)
                fields.push_back(UnescapeOctal(text.substr(i, j - i)));
            i = j;
        }
        // Blank and incomplete lines are skipped; only the fourth field may be absent.
        if (fields.size() >= 3)
            mounts.push_back({fields[0], fields[1], fields[2], fields.size() > 3 ? fields[3] : ""});
        start = end + 1;
    }
    return mounts;
}

TDriveTable DrivesFromMounts(const std::vector<TMountEntry>& mounts, const TDeviceProbe& probe) {
    // A later mount on the same point hides the earlier one.
    std::map<std::string, const TMountEntry*> byPoint;
    // The map points into `mounts`, which must stay unchanged until the table is built.
    for (const TMountEntry& m : mounts)
        byPoint[m.MountPoint] = &m;

    TDriveTable table;
    auto root = byPoint.find("/");
    if (root != byPoint.end()) {
        table.Set('c', DriveFor(*root->second, probe));
    } else {
        // Without an entry for "/", c: still stands for the root, so the table is never empty.
        TDrive d;
        d.Root = "/";
        table.Set('c', d);
    }
    // Letters follow the sorted mount points, not the order of mounting, so the same set of mount
    // points gets the same letters.
    for (const auto& [point, m] : byPoint) { // std::map: mount-point order
        if (point == "/" || point.empty() || point[0] != '/' || IsPseudo(m->Type) ||
            !UserMountPoint(point))
            continue;
        // The search starts at d:, so a: and b: stay empty.
        const char letter = table.FreeLetter('d');
        // The 23 letters d to z are used up; mount points further on in the order get no drive.
        if (letter == 0)
            break;
        table.Set(letter, DriveFor(*m, probe));
    }
    return table;
}

// Labels are read once, here, while the removable flag is read anew at each call. The map is held
// by a shared_ptr because the Label function outlives this one, and its copies can then share one
// map.
TDeviceProbe SystemDeviceProbe() {
    auto labels = std::make_shared<std::map<std::string, std::string>>();
    const std::string byLabel = "/dev/disk/by-label";
    // When the directory is missing, the map stays empty and each device has an empty label.
    if (DIR* dir = opendir(byLabel.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // The entries are links named after the label. Both they and the device asked for are
            // resolved, so different names of one device meet at the same key.
            if (name != "." && name != "..")
                (*labels)[RealPath(byLabel + "/" + name)] = UnescapeUdev(name);
        }
        closedir(dir);
    }
    TDeviceProbe probe;
    probe.Label = [labels](const std::string& device) {
        auto it = labels->find(RealPath(device));
        return it == labels->end() ? std::string() : it->second;
    };
    probe.IsRemovable = [](const std::string& device) {
        const std::string real = RealPath(device);
        // "/dev/sdb1" gives "sdb1". Without a slash, npos + 1 is 0 and the whole string is kept.
        const std::string name = real.substr(real.rfind('/') + 1);
        const std::string sys = "/sys/class/block/" + name;
        std::string flag = ReadFirstLine(sys + "/removable");
        if (flag.empty()) // a partition: the flag is its disk's
            flag = ReadFirstLine(sys + "/../removable");
        return flag == "1";
    };
    return probe;
}

TDriveTable SystemDrives() {
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    // Streams to the end of the file, as files in /proc do not report their size beforehand. If it
    // cannot be read the text is empty, and the table holds just c: at "/".
    text << in.rdbuf();
    return DrivesFromMounts(ParseMountTable(text.str()), SystemDeviceProbe());
}
