// SPDX-License-Identifier: MIT
// Time and peak memory of hostile files and of the big real pictures next to them. Run one
// case per process, so that the peak belongs to it:
//   build/bench/bench_hostile --benchmark_filter='^Bomb/30000$'
// peak_MiB is the process's peak resident size (getrusage) when the case ends.

#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"
#include "support/PhotoMaker.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr TPhotoKind Photo = TPhotoKind::Photo, Flat = TPhotoKind::Flat;

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// What the viewer does with a file: load, a copy for the control, decode and a fitted draw.
void Show(benchmark::State& state, const std::string& path) {
    std::string outcome = "shown";
    for (auto _ : state) {
        TJPEGImage loaded, shown;
        try {
            loaded.LoadFromFile(path);
            shown.Assign(loaded);
            TCanvas canvas(nullptr, 1024, 700);
            canvas.StretchDraw(Rect(0, 0, 1024, 700), shown);
        } catch (const Exception& e) {
            outcome = e.Message();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024;
    state.SetLabel(outcome);
}

void Bomb(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool progressive = state.range(1) != 0;
    const std::vector<uint8_t> small = MakePhotoJpeg(64, 64, Photo, progressive);
    const std::string path = WriteFile("pictavo-bomb.jpg", WithFrameSize(small, side, side));
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(Bomb)
    ->ArgNames({"side", "progressive"})
    ->Args({30000, 0})
    ->Args({20000, 0})
    ->Args({45000, 0})
    ->Args({30000, 1})
    ->Unit(benchmark::kMillisecond);

void RealPicture(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const TPhotoKind kind = state.range(2) ? Flat : Photo;
    std::vector<uint8_t> bytes = MakePhotoJpeg(width, height, kind, false);
    bytes.resize(bytes.size() * size_t(state.range(3)) / 100);
    const std::string path = WriteFile("pictavo-real.jpg", bytes);
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(RealPicture)
    ->ArgNames({"w", "h", "flat", "percent"})
    ->Args({6000, 4000, 0, 100})
    ->Args({8000, 8000, 1, 100})
    ->Args({6000, 4000, 0, 10})
    ->Unit(benchmark::kMillisecond);

// A 2 GiB file named x.jpg that is not a JPEG (sparse: it costs no disk).
void NotAJpeg(benchmark::State& state) {
    const std::string path = WriteFile("pictavo-x.jpg", {'N', 'o', 't', ' ', 'a'});
    std::filesystem::resize_file(path, uintmax_t{2} << 30);
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(NotAJpeg)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
