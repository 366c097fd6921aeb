// SPDX-License-Identifier: MIT
// Time and peak memory of hostile files and of the big real pictures next to them, and of
// the largest pictures the size guard admits (bench/hostile/freeze-from-outside.py shows the
// same files in the program). Run one case per process, so that the peak belongs to it:
//   build/bench/bench_hostile --benchmark_filter='^Bomb/30000$'
// peak_MiB is the process's peak resident size while the file is shown (the peak is set back
// once the file is made, where the system allows it; else it is the peak since the start).

#include "jpegview/JPEGImage.h"
#include "jpegview/JPEGPrefetch.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"
#include "support/PhotoMaker.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr TPhotoKind Photo = TPhotoKind::Photo, Flat = TPhotoKind::Flat;

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The process id keeps two runs on one machine off each other's files.
    std::string path =
        (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Sets the process's peak resident size back to what it holds now (Linux 4.0 and later).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident size since the last reset, in MiB (VmHWM).
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// What the viewer does with a file: load, a copy for the control, decode and a fitted draw.
// Ahead: the decode-ahead worker prepares the file first, as while the picture before it is
// shown, and the step then shows it.
void Show(benchmark::State& state, const std::string& path, bool ahead = false) {
    std::string outcome = "shown";
    ResetPeak();
    for (auto _ : state) {
        if (ahead) {
            JPEGPrefetcher().Request(path, TJPEGImage().DecodeOptions(), 0, false);
            while (!JPEGPrefetcher().Idle())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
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
    JPEGPrefetcher().Stop();
    state.counters["peak_MiB"] = PeakMiB();
    state.SetLabel(outcome);
}

std::vector<uint8_t> BombFile(int side, bool progressive) {
    return WithFrameSize(MakePhotoJpeg(64, 64, Photo, progressive), side, side);
}

void Bomb(benchmark::State& state) {
    const std::string path =
        WriteFile("pictavo-bomb.jpg", BombFile(int(state.range(0)), state.range(1) != 0));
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

std::vector<uint8_t> RealFile(int width, int height, TPhotoKind kind, size_t percent) {
    std::vector<uint8_t> bytes = MakePhotoJpeg(width, height, kind, false);
    bytes.resize(bytes.size() * percent / 100);
    return bytes;
}

void RealPicture(benchmark::State& state) {
    const std::string path = WriteFile(
        "pictavo-real.jpg", RealFile(int(state.range(0)), int(state.range(1)),
                                     state.range(2) ? Flat : Photo, size_t(state.range(3))));
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(RealPicture)
    ->ArgNames({"w", "h", "flat", "percent"})
    ->Args({6000, 4000, 0, 100})
    ->Args({8000, 8000, 1, 100})
    ->Args({6000, 4000, 0, 10})
    ->Unit(benchmark::kMillisecond);

// The file with Count bytes put in before its end-of-image marker (Before) or after it:
// zeros, or random bytes other than 0xFF, which libjpeg takes as entropy-coded data.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t count, bool before, bool random) {
    std::vector<uint8_t> fill(count, 0);
    if (random) {
        std::mt19937 generate(7);
        for (uint8_t& b : fill)
            b = uint8_t(generate() % 255);
    }
    bytes.insert(before ? bytes.end() - 2 : bytes.end(), fill.begin(), fill.end());
    return bytes;
}

// A flat picture coded arithmetically, made at 64 x 64 and given Width x Height in its frame
// header: its data is the same few bytes at any size, so it is complete at that size.
std::vector<uint8_t> ArithmeticFlat(int width, int height, int components, bool progressive) {
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = c.image_height = 64;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    c.arith_code = TRUE;
    // Full colour resolution: the most blocks for the pixels.
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(64 * components), 150);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&c);
    return WithFrameSize(bytes, width, height);
}

// The side of the largest square picture within the bitmap bound (1 GiB as a true-colour
// bitmap at full size): 18918 x 18918.
constexpr int BoundSide = 18918;

// Refused by the bitmap bound, though the data carries every block (Huffman-coded, padded with
// zeros before the end marker to one byte for every eight blocks).
std::vector<uint8_t> OverTheBoundFile(int side) {
    const uint64_t blocks = uint64_t((side + 15) / 16) * ((side + 15) / 16) * 6;
    const std::vector<uint8_t> small = MakePhotoJpeg(64, 64, Photo, false);
    return Padded(WithFrameSize(small, side, side), blocks / 8, true, false);
}

void OverTheBitmapBound(benchmark::State& state) {
    const std::string path = WriteFile("pictavo-over.jpg", OverTheBoundFile(int(state.range(0))));
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(OverTheBitmapBound)
    ->ArgName("side")
    ->Arg(BoundSide + 1)
    ->Arg(36000)
    ->Arg(65500)
    ->Unit(benchmark::kMillisecond);

// Header bombs with bytes that do not count: zeros after the end marker (a Huffman-coded
// 11000 x 11000 header with 2 MB after its end; the arithmetic-coded 24000 x 24000 one with
// 1.1 MB) and an arithmetic-coded flat picture cut before its end marker.
std::vector<uint8_t> UncountedFile(int which) {
    switch (which) {
    case 0:
        return Padded(WithFrameSize(MakePhotoJpeg(64, 64, Photo, false), 11000, 11000), 2 << 20,
                      false, false);
    case 1:
        return Padded(ArithmeticFlat(24000, 24000, 1, false), 1100000, false, false);
    default: {
        std::vector<uint8_t> bytes = ArithmeticFlat(16384, 16384, 3, false);
        bytes.resize(bytes.size() - 2);
        return bytes;
    }
    }
}

void DataThatDoesNotCount(benchmark::State& state) {
    const std::string path = WriteFile("pictavo-uncounted.jpg", UncountedFile(int(state.range(0))));
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(DataThatDoesNotCount)
    ->ArgName("case") // 0: Huffman, zeros after the end; 1: arithmetic, the same; 2: cut
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// The largest admitted pictures: flat Huffman-coded ones at 16384 x 16384 and at the bound;
// progressive at the bound (some 2 MB), whose coefficients (2 GiB at full colour resolution)
// do not fit the decode's bound beside the bitmap.
void LargestFlat(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool progressive = state.range(1) != 0;
    const std::string path =
        WriteFile("pictavo-flat.jpg", MakePhotoJpeg(side, side, Flat, progressive));
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(LargestFlat)
    ->ArgNames({"side", "progressive"})
    ->Args({16384, 0})
    ->Args({BoundSide, 0})
    ->Args({BoundSide, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Arithmetic-coded files at the bound, which any complete one is admitted up to: flat (gray,
// which is dithered to a palette; colour at full colour resolution, sequential and
// progressive) and 1 MB of random data, which libjpeg decodes into busy blocks.
std::vector<uint8_t> ArithmeticFile(int components, bool progressive, bool random) {
    std::vector<uint8_t> bytes = ArithmeticFlat(BoundSide, BoundSide, components, progressive);
    return random ? Padded(bytes, 1 << 20, true, true) : bytes;
}

void ArithmeticAtTheBound(benchmark::State& state) {
    const std::string path = WriteFile(
        "pictavo-arithmetic.jpg",
        ArithmeticFile(int(state.range(0)), state.range(1) != 0, state.range(2) != 0));
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(ArithmeticAtTheBound)
    ->ArgNames({"components", "progressive", "random"})
    ->Args({1, 0, 0})
    ->Args({3, 0, 0})
    ->Args({3, 1, 0})
    ->Args({1, 0, 1})
    ->Args({3, 0, 1})
    ->Args({3, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A 2 GiB file named x.jpg that is not a JPEG (sparse: it costs no disk).
void NotAJpeg(benchmark::State& state) {
    const std::string path = WriteFile("pictavo-x.jpg", {'N', 'o', 't', ' ', 'a'});
    std::filesystem::resize_file(path, uintmax_t{2} << 30);
    Show(state, path);
    std::filesystem::remove(path);
}
BENCHMARK(NotAJpeg)->Unit(benchmark::kMillisecond);

// An 800 x 600 photograph at the start of a sparse file of MiB mebibytes (no disk space):
// over the 1 GiB a file may have it is refused after two bytes; within it, read up to the
// end-of-image marker only. Ahead: the worker prepares it first (see Show); the time
// includes both.
void LargeFile(benchmark::State& state) {
    const uint64_t mebibytes = uint64_t(state.range(0));
    const std::string path = WriteFile("pictavo-large.jpg", MakePhotoJpeg(800, 600, Photo, false));
    std::filesystem::resize_file(path, mebibytes << 20);
    Show(state, path, state.range(1) != 0);
    std::filesystem::remove(path);
}
BENCHMARK(LargeFile)
    ->ArgNames({"MiB", "ahead"})
    ->Args({5120, 0})
    ->Args({5120, 1})
    ->Args({900, 0})
    ->Args({900, 1})
    ->Unit(benchmark::kMillisecond);

// The files above, each once, for measurements taken from outside the program. Sparse ones
// are the given bytes at the start of a file of SparseSize bytes.
struct THostileFile {
    const char* Name;
    std::vector<uint8_t> (*Make)();
    uint64_t SparseSize = 0;
};

const THostileFile HostileSet[] = {
    {"bomb-30000", [] { return BombFile(30000, false); }},
    {"bomb-30000-progressive", [] { return BombFile(30000, true); }},
    {"bomb-45000", [] { return BombFile(45000, false); }},
    {"photo-6000x4000-cut-to-10-percent", [] { return RealFile(6000, 4000, Photo, 10); }},
    {"flat-8000x8000", [] { return RealFile(8000, 8000, Flat, 100); }},
    {"over-the-bound-18919", [] { return OverTheBoundFile(BoundSide + 1); }},
    {"over-the-bound-65500", [] { return OverTheBoundFile(65500); }},
    {"huffman-11000-zeros-after-end", [] { return UncountedFile(0); }},
    {"arithmetic-24000-zeros-after-end", [] { return UncountedFile(1); }},
    {"arithmetic-16384-cut", [] { return UncountedFile(2); }},
    {"flat-16384", [] { return MakePhotoJpeg(16384, 16384, Flat, false); }},
    {"flat-18918", [] { return MakePhotoJpeg(BoundSide, BoundSide, Flat, false); }},
    {"flat-18918-progressive", [] { return MakePhotoJpeg(BoundSide, BoundSide, Flat, true); }},
    {"arithmetic-18918-gray", [] { return ArithmeticFile(1, false, false); }},
    {"arithmetic-18918-colour", [] { return ArithmeticFile(3, false, false); }},
    {"arithmetic-18918-colour-progressive", [] { return ArithmeticFile(3, true, false); }},
    {"arithmetic-18918-gray-random", [] { return ArithmeticFile(1, false, true); }},
    {"arithmetic-18918-colour-random", [] { return ArithmeticFile(3, false, true); }},
    {"arithmetic-18918-colour-progressive-random", [] { return ArithmeticFile(3, true, true); }},
    {"not-a-jpeg-2-gib", [] { return std::vector<uint8_t>{'N', 'o', 't', ' ', 'a'}; },
     uint64_t{2} << 30},
    {"photo-800x600-in-5-gib", [] { return MakePhotoJpeg(800, 600, Photo, false); },
     uint64_t{5} << 30},
    {"photo-800x600-in-900-mib", [] { return MakePhotoJpeg(800, 600, Photo, false); },
     uint64_t{900} << 20},
};

// Writes the set into Folder as NN-name.jpg, NN from 01 in the order above, after a plain
// photograph as 00-photo-800x600.jpg, the first picture the viewer shows.
int WriteHostileSet(const std::string& folder) {
    std::vector<THostileFile> files = {
        {"photo-800x600", [] { return MakePhotoJpeg(800, 600, Photo, false); }}};
    files.insert(files.end(), std::begin(HostileSet), std::end(HostileSet));
    int number = 0;
    for (const THostileFile& file : files) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d-", number++);
        const std::string path = folder + "/" + prefix + file.Name + ".jpg";
        const std::vector<uint8_t> bytes = file.Make();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        if (file.SparseSize)
            std::filesystem::resize_file(path, file.SparseSize);
    }
    return 0;
}

} // namespace

// bench_hostile --write FOLDER writes the hostile set and runs nothing; any other arguments
// are Google Benchmark's.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write")
        return WriteHostileSet(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
