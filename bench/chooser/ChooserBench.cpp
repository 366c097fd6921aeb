// SPDX-License-Identifier: MIT
// The file list reading a folder of n "*.jpg" names among n other files, and the directory
// list entering a folder of n subfolders, at n = 2,000, 5,000 and 20,000. The cost should
// grow no faster than n log n; the bare enumeration of the same folder, in the same run,
// shows how much of it is the system's. Last, entering a folder of 2n entries (n pictures,
// n/2 subfolders, n/2 other files) with both lists linked, against a bare readdir that sorts
// the same names by the same collation.

#include "platform/filectrl/FileCtrl.h"
#include "platform/os/Collation.h"
#include "platform/os/Masks.h"
#include "platform/os/OsUtils.h"
#include "platform/os/PosixFileSystem.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int Sizes[] = {2000, 5000, 20000};
const int MixedSizes[] = {2000, 20000};

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

// Drive c: over a temporary folder holding "files<n>" (n pictures, every fourth with its
// extension in capitals, and n other files) and "dirs<n>" (n subfolders) for each size.
class TBenchDrive {
  public:
    TBenchDrive() {
        char tmpl[] = "/tmp/pictavo-bench-chooser-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        FBase = tmpl;
        char name[64];
        for (int n : Sizes) {
            const std::string files = FBase + "/files" + std::to_string(n);
            const std::string dirs = FBase + "/dirs" + std::to_string(n);
            mkdir(files.c_str(), 0755);
            mkdir(dirs.c_str(), 0755);
            for (int i = 0; i < 2 * n; ++i) {
                const char* ext = i < n ? (i % 4 == 0 ? "JPG" : "jpg") : (i % 2 ? "png" : "txt");
                std::snprintf(name, sizeof name, "/IMG_%05d.%s", (i * 7919) % (2 * n), ext);
                const int fd = open((files + name).c_str(), O_CREAT | O_WRONLY, 0644);
                if (fd < 0)
                    std::abort();
                close(fd);
            }
            for (int i = 0; i < n; ++i) {
                std::snprintf(name, sizeof name, "/Cartella %05d", (i * 7919) % n);
                mkdir((dirs + name).c_str(), 0755);
            }
        }
        for (int n : MixedSizes) {
            const std::string mixed = FBase + "/mixed" + std::to_string(n);
            mkdir(mixed.c_str(), 0755);
            for (int i = 0; i < 2 * n; ++i) {
                const int k = (i * 7919) % (2 * n);
                if (i < n) {
                    std::snprintf(name, sizeof name, "/Foto %05d.%s", k, i % 4 ? "jpg" : "JPG");
                } else if (i % 2) {
                    std::snprintf(name, sizeof name, "/Cartella %05d", k);
                    mkdir((mixed + name).c_str(), 0755);
                    continue;
                } else {
                    std::snprintf(name, sizeof name, "/Nota %05d.txt", k);
                }
                const int fd = open((mixed + name).c_str(), O_CREAT | O_WRONLY, 0644);
                if (fd < 0)
                    std::abort();
                close(fd);
            }
        }
        TDriveTable drives;
        drives.Set('c', {.Root = FBase});
        InstallFileSystem(std::make_unique<TPosixFileSystem>(std::move(drives)));
        ChDir("C:\\");
    }
    ~TBenchDrive() {
        InstallFileSystem(nullptr);
        if (chdir("/") == 0)
            nftw(FBase.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    const std::string& Base() const { return FBase; }

  private:
    std::string FBase;
};

TBenchDrive& Drive() {
    static TBenchDrive drive;
    return drive;
}

void BM_FileListReads(benchmark::State& state) {
    Drive();
    const int n = static_cast<int>(state.range(0));
    ChDir("C:\\files" + std::to_string(n));
    TFileListBox list(nullptr);
    list.SetMask("*.jpg");
    list.HandleNeeded(); // the first reading
    for (auto _ : state) {
        list.Update();
        if (list.Items()->Count() != n)
            state.SkipWithError("wrong count");
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_FileListReads)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The same folder enumerated bare: FindFirst/FindNext counting the matches.
void BM_FileListBareEnumeration(benchmark::State& state) {
    Drive();
    const int n = static_cast<int>(state.range(0));
    ChDir("C:\\files" + std::to_string(n));
    for (auto _ : state) {
        int count = 0;
        TSearchRec rec;
        for (int e = FindFirst("*.jpg", faReadOnly | faArchive, rec); e == 0; e = FindNext(rec))
            ++count;
        FindClose(rec);
        if (count != n)
            state.SkipWithError("wrong count");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FileListBareEnumeration)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Entering the folder of n subfolders from the drive's root (the way back is not timed).
void BM_DirListEnters(benchmark::State& state) {
    Drive();
    const int n = static_cast<int>(state.range(0));
    const std::string folder = "C:\\dirs" + std::to_string(n);
    ChDir("C:\\");
    TDirectoryListBox list(nullptr);
    list.HandleNeeded();
    for (auto _ : state) {
        list.SetDirectory(folder);
        state.PauseTiming();
        if (list.Items()->Count() != n + 2)
            state.SkipWithError("wrong count");
        list.SetDirectory("C:\\");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DirListEnters)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_DirListBareEnumeration(benchmark::State& state) {
    Drive();
    const int n = static_cast<int>(state.range(0));
    ChDir("C:\\dirs" + std::to_string(n));
    for (auto _ : state) {
        int count = 0;
        TSearchRec rec;
        for (int e = FindFirst("*", faDirectory, rec); e == 0; e = FindNext(rec))
            count += (rec.Attr & faDirectory) != 0;
        FindClose(rec);
        if (count != n)
            state.SkipWithError("wrong count");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_DirListBareEnumeration)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// One double-click's work: the directory list enters the folder and the linked file list
// reads it, both sorted (the way back to the root is not timed).
void BM_EnterMixedFolder(benchmark::State& state) {
    Drive();
    const int n = static_cast<int>(state.range(0));
    const std::string folder = "C:\\mixed" + std::to_string(n);
    ChDir("C:\\");
    TDirectoryListBox dirs(nullptr);
    TFileListBox files(nullptr);
    files.SetMask("*.jpg");
    dirs.HandleNeeded();
    files.HandleNeeded();
    dirs.SetFileList(&files);
    for (auto _ : state) {
        dirs.SetDirectory(folder);
        state.PauseTiming();
        if (dirs.Items()->Count() != n / 2 + 2 || files.Items()->Count() != n)
            state.SkipWithError("wrong count");
        dirs.SetDirectory("C:\\");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_EnterMixedFolder)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The floor for the same work: one readdir of the folder, its subfolders and its "*.jpg"
// files told apart by the entry type, each list sorted by the same collation's keys.
void BM_EnterMixedFolderBare(benchmark::State& state) {
    const std::string folder = Drive().Base() + "/mixed" + std::to_string(state.range(0));
    const TNamePattern pattern("*.jpg");
    for (auto _ : state) {
        std::vector<std::string> subfolders, pictures;
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            state.SkipWithError("cannot open");
            break;
        }
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            if (e->d_type == DT_DIR)
                subfolders.emplace_back(e->d_name);
            else if (e->d_type == DT_REG && pattern.Matches(e->d_name))
                pictures.emplace_back(e->d_name);
        }
        closedir(dir);
        SortNames(subfolders);
        SortNames(pictures);
        benchmark::DoNotOptimize(subfolders.data());
        benchmark::DoNotOptimize(pictures.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EnterMixedFolderBare)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
