// SPDX-License-Identifier: MIT
#pragma once
// Folders whose full paths are longer than the system takes in one call (4,096 bytes): made,
// written and removed by names relative to an open folder. Header only, so the tests that go
// without the harness use it too.

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Makes `names` one inside the other under the folder `base` and returns the deepest one
// opened (its descriptor, to close), or -1.
inline int MakeFolderChain(const std::string& base, const std::vector<std::string>& names) {
    int at = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        if (at < 0)
            return -1;
        const int inner = mkdirat(at, name.c_str(), 0755) == 0
                              ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : -1;
        close(at);
        at = inner;
    }
    return at;
}

// Writes `bytes` to the file `name` (which may hold a folder part) of the folder open as `dir`.
inline bool WriteFileAt(int dir, const std::string& name, const std::string& bytes) {
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && written;
}

// Removes everything inside the folder open as `dir`; false when something stays.
inline bool RemoveInside(int dir) {
    DIR* listing = fdopendir(dup(dir));
    if (!listing)
        return false;
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent* e = readdir(listing)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            entries.emplace_back(name, e->d_type == DT_DIR);
    }
    closedir(listing);
    bool removed = true;
    for (const auto& [name, folder] : entries) {
        if (folder) {
            const int inner = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            removed = inner >= 0 && RemoveInside(inner) && removed;
            if (inner >= 0)
                close(inner);
        }
        removed = unlinkat(dir, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0 && removed;
    }
    return removed;
}

// Empties the folder when it goes out of scope, whatever a test's outcome: the tests' own
// clean-up goes by full paths, which fail past the limit.
class TEmptiedAtEnd {
  public:
    explicit TEmptiedAtEnd(std::string folder) : FFolder(std::move(folder)) {}
    ~TEmptiedAtEnd() {
        const int dir = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            RemoveInside(dir);
            close(dir);
        }
    }
    TEmptiedAtEnd(const TEmptiedAtEnd&) = delete;
    TEmptiedAtEnd& operator=(const TEmptiedAtEnd&) = delete;

  private:
    std::string FFolder;
};
