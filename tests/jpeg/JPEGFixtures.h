// SPDX-License-Identifier: MIT
#pragma once
// Fixtures and libjpeg's own command-line decoder as the oracle for the JPEG tests.

#include "platform/graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::string FixturePath(const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// A bitmap as djpeg writes it: BMP pixel rows (bottom-up, 4-byte aligned) and palette.
struct TReferenceImage {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    std::vector<uint8_t> Body;
    TPalette Palette;
};

// Runs djpeg with Args on the file and reads its BMP output. Fails the test on error.
TReferenceImage DjpegBmp(const std::string& args, const std::string& path);
// djpeg's PPM output (rows top-down, red, green, blue).
struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;
};
TRgbImage DjpegPpm(const std::string& args, const std::string& path);
TRgbImage ReadPpm(const std::vector<uint8_t>& bytes);

// The bitmap's rows as they lie in memory, bottom row first, padding included.
std::vector<uint8_t> BitmapBody(const TBitmap& bitmap);
// Red, green, blue of a 24-bit bitmap's pixel.
void PixelRgb(const TBitmap& bitmap, std::ptrdiff_t x, int y, uint8_t rgb[3]);
