// Time and peak memory of hostile files and of the big real pictures next to them. Run one
// case per process, so that the peak belongs to it:
//   build/bench/bench_hostile --benchmark_filter='^Bomb/30000$'
// peak_MiB is the process's peak resident size (getrusage) when the case ends.

#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

enum Kind { Photo, Flat };

// A JPEG written by libjpeg: shading with grain (a camera picture) or a single colour.
std::vector<uint8_t> MakeJPEG(int width, int height, Kind kind, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::mt19937 random(7);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            JSAMPLE* p = &row[size_t(x) * 3];
            const double fx = double(x) / width, fy = double(y) / height;
            const int grain = kind == Flat ? 0 : int(random() % 17) - 8;
            p[0] = JSAMPLE(
                kind == Flat ? 40 : std::clamp(int(128 + 90 * std::sin(6 * fx)) + grain, 0, 255));
            p[1] = JSAMPLE(kind == Flat ? 120 : std::clamp(int(255 * fy) + grain, 0, 255));
            p[2] = JSAMPLE(kind == Flat ? 200 : std::clamp(int(255 * fx * fy) - grain, 0, 255));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

// The file with its frame header's size replaced.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> bytes, int width, int height) {
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            break;
        }
    return bytes;
}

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
    const std::vector<uint8_t> small = MakeJPEG(64, 64, Photo, progressive);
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
    const Kind kind = state.range(2) ? Flat : Photo;
    std::vector<uint8_t> bytes = MakeJPEG(width, height, kind, false);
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
