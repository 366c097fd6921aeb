// SPDX-License-Identifier: MIT
#include "JPEGFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

// These helpers bring djpeg's output and a TBitmap into the same layouts, so that tests can
// compare them byte for byte. DjpegBmp and DjpegPpm build a shell command, collect its output
// through RunCapture and parse it by fixed header offsets or a text header. Errors are recorded as
// non-fatal test failures and an empty or partial result is returned, so callers still check sizes
// before indexing.
std::string FixturePath(const std::string& name) {
    return std::string(PICTAVO_FIXTURES) + "/jpeg/" + name;
}

// A file that does not open gives an empty vector and no test failure.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

std::vector<uint8_t> RunCapture(const std::string& command) {
    std::vector<uint8_t> out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    uint8_t buffer[65536];
    size_t n;
    // Reads until the pipe ends, so djpeg can write everything before pclose waits for it.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // This is a wait status, not the exit code, hence the macros below.
    const int status = ::pclose(pipe);
    // djpeg exits with 2 when libjpeg only warned (a cut file, say).
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2))
        << command;
    return out;
}

// Each byte is widened before its shift, so a high top byte cannot run into an int's sign bit.
// Bytes 40 9C 00 00 (hex) give 40000. The caller ensures that four bytes exist at the offset.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

} // namespace

TReferenceImage DjpegBmp(const std::string& args, const std::string& path) {
    const std::vector<uint8_t> bmp =
        RunCapture("djpeg -bmp " + args + " '" + path + "' 2>/dev/null");
    TReferenceImage image;
    // 54 bytes are the 14-byte file header plus a 40-byte info header, which covers every fixed
    // offset read below.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') {
        ADD_FAILURE() << "djpeg wrote no BMP for " << path;
        return image;
    }
    const uint32_t offBits = Le32(bmp, 10);
    const uint32_t headerSize = Le32(bmp, 14);
    image.Width = static_cast<int>(Le32(bmp, 18));
    image.Height = static_cast<int>(Le32(bmp, 22));
    image.BitsPerPixel = bmp[28] | bmp[29] << 8;
    const uint32_t colors = Le32(bmp, 46);
    for (uint32_t i = 0; i < colors; ++i) {
        // Entries take four bytes, blue first, right after the headers: with a 40-byte info header
        // entry 2 starts at 62. A count of zero leaves the palette empty.
        const size_t at = 14 + headerSize + 4 * i;
        image.Palette.push_back({bmp[at + 2], bmp[at + 1], bmp[at]});
    }
    image.Body.assign(bmp.begin() + offBits, bmp.end());
    return image;
}

TRgbImage ReadPpm(const std::vector<uint8_t>& bytes) {
    TRgbImage image;
    int maxval = 0, consumed = 0;
    // sscanf needs a terminated string, and the header fits well within 64 bytes.
    const std::string head(bytes.begin(),
                           bytes.begin() + std::min<std::ptrdiff_t>(std::ssize(bytes), 64));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &image.Width, &image.Height, &maxval,
                    &consumed) != 3) {
        ADD_FAILURE() << "not a PPM";
        return image;
    }
    // One whitespace byte separates maxval from the pixels. For "P6", "45 31" and "255" on
    // separate lines, consumed is 12 and the pixels start at 13.
    image.Rgb.assign(bytes.begin() + consumed + 1, bytes.end());
    return image;
}

TRgbImage DjpegPpm(const std::string& args, const std::string& path) {
    return ReadPpm(RunCapture("djpeg -pnm " + args + " '" + path + "' 2>/dev/null"));
}

std::vector<uint8_t> BitmapBody(const TBitmap& bitmap) {
    if (bitmap.Empty())
        return {};
    // Rows lie bottom-up in memory, so the last scan line has the lowest address and the block
    // runs upwards from it.
    const uint8_t* bottom = bitmap.ScanLine(bitmap.Height() - 1);
    return {bottom, bottom + bitmap.RowBytes() * size_t(bitmap.Height())};
}

void PixelRgb(const TBitmap& bitmap, std::ptrdiff_t x, int y, uint8_t rgb[3]) {
    // Valid for 24-bit bitmaps only, whose pixels are stored blue, green, red.
    const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
}
