// SPDX-License-Identifier: MIT
// Enumerating a folder of 20,000 "*.jpg" names among 20,000 other files through the OS layer,
// against the bare POSIX loop doing the same work in the same run.

#include "platform/os/OsUtils.h"
#include "platform/os/PosixFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int JpegCount = 20000;
constexpr int OtherCount = 20000;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

// A drive c: whose root holds the folder "foto"; made once, removed at exit.
class TBigFolder {
  public:
    TBigFolder() {
        char tmpl[] = "/tmp/pictavo-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        FBase = tmpl;
        FFolder = FBase + "/foto";
        mkdir(FFolder.c_str(), 0755);
        char name[64];
        for (int i = 0; i < JpegCount + OtherCount; ++i) {
            // Every fourth picture has its extension in capitals; the others are a mix of kinds.
            const char* ext = i < JpegCount ? (i % 4 == 0 ? "JPG" : "jpg")
                                            : (i % 3 == 0   ? "png"
                                               : i % 3 == 1 ? "txt"
                                                            : "jpeg");
            std::snprintf(name, sizeof name, "/IMG_%05d.%s", i, ext);
            const int fd = open((FFolder + name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                std::abort();
            close(fd);
        }
        TDriveTable drives;
        drives.Set('c', {.Root = FBase});
        InstallFileSystem(std::make_unique<TPosixFileSystem>(std::move(drives)));
        ChDir("C:\\foto");
    }
    ~TBigFolder() {
        InstallFileSystem(nullptr);
        if (chdir("/") == 0)
            nftw(FBase.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& Folder() const { return FFolder; }

  private:
    std::string FBase;
    std::string FFolder;
};

const TBigFolder& Folder() {
    static TBigFolder folder;
    return folder;
}

// What the file list does: "*.jpg" in the current folder, normal and read-only files only.
void BM_FindJpgThroughLayer(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        int count = 0;
        TSearchRec rec;
        for (int error = FindFirst("*.jpg", faReadOnly | faArchive, rec); error == 0;
             error = FindNext(rec))
            ++count;
        FindClose(rec);
        if (count != JpegCount)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * (JpegCount + OtherCount));
}
BENCHMARK(BM_FindJpgThroughLayer)->Unit(benchmark::kMillisecond);

// The same by hand: readdir, a case-folding match, and a stat of each match for its kind.
void BM_FindJpgBarePosix(benchmark::State& state) {
    const std::string& folder = Folder().Folder();
    for (auto _ : state) {
        int count = 0;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* e = readdir(dir)) {
            if (fnmatch("*.jpg", e->d_name, FNM_CASEFOLD) != 0 || e->d_name[0] == '.')
                continue;
            struct stat st {};
            if (fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                ++count;
        }
        closedir(dir);
        if (count != JpegCount)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * (JpegCount + OtherCount));
}
BENCHMARK(BM_FindJpgBarePosix)->Unit(benchmark::kMillisecond);

// The floor: readdir and the match alone, no stat; what the stat of each match costs shows
// as the difference from the loop above.
void BM_MatchOnlyBarePosix(benchmark::State& state) {
    const std::string& folder = Folder().Folder();
    for (auto _ : state) {
        int count = 0;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* e = readdir(dir))
            if (fnmatch("*.jpg", e->d_name, FNM_CASEFOLD) == 0 && e->d_type == DT_REG)
                ++count;
        closedir(dir);
        if (count != JpegCount)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * (JpegCount + OtherCount));
}
BENCHMARK(BM_MatchOnlyBarePosix)->Unit(benchmark::kMillisecond);

// Every entry with its attributes (each one stat'ed): the directory list's kind of reading.
void BM_FindAllThroughLayer(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        int count = 0;
        TSearchRec rec;
        for (int error = FindFirst("*.*", faAnyFile, rec); error == 0; error = FindNext(rec))
            ++count;
        FindClose(rec);
        if (count != JpegCount + OtherCount)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * (JpegCount + OtherCount));
}
BENCHMARK(BM_FindAllThroughLayer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
