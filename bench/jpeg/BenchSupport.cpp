// SPDX-License-Identifier: MIT
#include "BenchSupport.h"

#include "platform/graphics/Bitmap.h"
#include "support/PhotoMaker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <jpeglib.h>

namespace {
// The photographs of one run live in a folder of their own, made at the first photograph and
// removed with everything in it when the program ends.
class TPhotoFolder {
public:
    // The folder is made on the first call. FPath is set only once mkdtemp has succeeded, so an
    // empty FPath means there is nothing to remove.
    const std::string& Path() {
        if (FPath.empty()) {
            char tmpl[] = "/tmp/pictavo-bench-photos-XXXXXX";
            if (!mkdtemp(tmpl))
                std::abort();
            FPath = tmpl;
        }
        return FPath;
    }
    TPhotoFolder() = default;
    // A copy would hold the same path, and the first of the two destroyed would delete the folder
    // under the other.
    TPhotoFolder(const TPhotoFolder&) = delete;
    TPhotoFolder& operator=(const TPhotoFolder&) = delete;
    ~TPhotoFolder() {
        if (!FPath.empty()) {
            // The overload taking an error code reports a failed removal there instead of
            // throwing, which in a destructor would terminate the program.
            std::error_code ignored;
            std::filesystem::remove_all(FPath, ignored);
        }
    }

private:
    std::string FPath;
};
TPhotoFolder PhotoFolder;
} // namespace

std::string MakePhoto(int width, int height, bool progressive, unsigned seed) {
    // Every argument goes into the name, so it serves as the cache key: 6000, 4000, true, 1 gives
    // 6000x4000p-1.jpg.
    std::string path = PhotoFolder.Path() + "/" + std::to_string(width) + "x" +
                       std::to_string(height) + (progressive ? "p" : "") + "-" +
                       std::to_string(seed) + ".jpg";
    if (std::ifstream(path).good())
        return path;
    const std::vector<uint8_t> bytes = MakePhotoJpeg(width, height, TPhotoKind::Photo, progressive, seed);
    // The temporary stream closes at the end of this statement, so the data is flushed before the
    // path is handed out.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

namespace {

// The whole file, as the bare decodes take it.
std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        std::fseek(in, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
    }
    return bytes;
}

// libjpeg's own decode of Bytes started, to 24-bit BGR as the program decodes.
void StartBareDecode(jpeg_decompress_struct& d, jpeg_error_mgr& e,
                     const std::vector<unsigned char>& Bytes) {
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it. The struct keeps pointers to e and Bytes, so both must outlive the decode.
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, Bytes.data(), static_cast<unsigned long>(Bytes.size()));
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header sets the default output format, so the choice comes after it and before
    // jpeg_start_decompress fixes it.
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
}

} // namespace

uint64_t BareDecode(const std::string& path, bool InBitmap) {
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    StartBareDecode(d, e, bytes);
    // Rows are padded to a multiple of four bytes: 1201 pixels take 3603 bytes, rounded up to
    // 3604.
    const size_t stride = (size_t(d.output_width) * 3 + 3) & ~size_t{3};
    std::unique_ptr<unsigned char[]> own;
    TBitmap bitmap;
    unsigned char* pixels = nullptr;
    if (InBitmap) {
        bitmap.TrySetSize(TPixelFormat::pf24bit, int(d.output_width), int(d.output_height), false);
        pixels = bitmap.ScanLine(int(d.output_height) - 1); // the lowest address
    } else {
        // Plain new[] leaves the bytes unset; a zero fill would touch all the memory before the
        // decode does and add to the measured time.
        own.reset(new unsigned char[stride * d.output_height]);
        pixels = own.get();
    }
    JSAMPROW rows[16];
    while (d.output_scanline < d.output_height) {
        const int n = std::min(d.rec_outbuf_height, 16);
        // Pointers past the bottom are clamped to the last row: with height 10, output_scanline 8
        // and n 4, they name rows 8, 9, 9, 9.
        for (int i = 0; i < n; ++i)
            rows[i] = pixels +
                      stride * std::min(d.output_scanline + JDIMENSION(i), d.output_height - 1);
        jpeg_read_scanlines(&d, rows, JDIMENSION(n));
    }
    jpeg_finish_decompress(&d);
    // Two sampled bytes make the result depend on the decoded pixels; byte 7 is the green of the
    // third pixel in the middle row.
    const uint64_t sum = pixels[0] + pixels[stride * (d.output_height / 2) + 7];
    jpeg_destroy_decompress(&d);
    return sum;
}

uint64_t BareDecodeRows(const std::string& path) {
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    StartBareDecode(d, e, bytes);
    const size_t stride = (size_t(d.output_width) * 3 + 3) & ~size_t{3};
    // Sixteen rows match the cap on n below, so each pointer stays inside the buffer.
    std::vector<unsigned char> buffer(stride * 16);
    JSAMPROW rows[16];
    uint64_t sum = 0;
    while (d.output_scanline < d.output_height) {
        const int n = std::min(d.rec_outbuf_height, 16);
        for (int i = 0; i < n; ++i)
            rows[i] = buffer.data() + stride * size_t(i);
        jpeg_read_scanlines(&d, rows, JDIMENSION(n));
        sum += buffer[7];
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return sum;
}

namespace {
// The colon makes the key match a whole field name at the line's start. Values are in kB, so
// "VmRSS: 2048 kB" gives 2097152; a field not found gives 0.
int64_t StatusField(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + key.size()) * 1024;
    return 0;
}
} // namespace

int64_t ResidentBytes() {
    return StatusField("VmRSS");
}
int64_t PeakResidentBytes() {
    return StatusField("VmHWM");
}
void ResetPeak() {
    // Writing 5 here makes Linux set VmHWM back to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double NowMs() {
    using namespace std::chrono;
    // The steady clock never runs backwards, but its starting point is arbitrary, so only
    // differences between two calls mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
