// SPDX-License-Identifier: MIT
#include "support/PhotoMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

// Compresses pictures in memory with libjpeg, asking a callback for each row, and can rewrite the
// size stored in a finished file. The photo maker feeds this encoder from a seeded generator, so
// its pixels depend on the arguments alone.
std::vector<uint8_t> EncodeJpeg(int Width, int Height, int Components, int Quality,
                                bool Progressive, const std::function<void(int, uint8_t*)>& Row) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    // Starting from null makes libjpeg allocate the buffer itself, so it is released with free
    // once copied.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(Width);
    c.image_height = JDIMENSION(Height);
    c.input_components = Components;
    c.in_color_space = Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality and progression come
    // after, or they would be overwritten.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, Quality, TRUE);
    if (Progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(Width) * size_t(Components));
    for (int y = 0; y < Height; ++y) {
        Row(y, row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

std::vector<uint8_t> MakePhotoJpeg(int Width, int Height, TPhotoKind Kind, bool Progressive,
                                   unsigned Seed) {
    std::mt19937 random(Seed);
    return EncodeJpeg(Width, Height, 3, 90, Progressive, [&](int y, uint8_t* row) {
        for (int x = 0; x < Width; ++x) {
            uint8_t* p = &row[size_t(x) * 3];
            if (Kind == TPhotoKind::Flat) {
                p[0] = 40, p[1] = 120, p[2] = 200;
                continue;
            }
            const double fx = double(x) / Width, fy = double(y) / Height;
            const double base = 128 + 90 * std::sin(6 * fx + 4 * fy + Seed) * std::cos(5 * fy);
            // Runs from -8 to 8. The clamps keep sums such as 255 + 8 from wrapping round in a
            // byte.
            const int grain = int(random() % 17) - 8;
            p[0] = uint8_t(std::clamp(int(base) + grain, 0, 255));
            p[1] = uint8_t(std::clamp(int(255 * fy) + grain, 0, 255));
            p[2] = uint8_t(std::clamp(int(255 * fx * fy) - grain, 0, 255));
        }
    });
}

std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> Bytes, int Width, int Height) {
    // Starts at 2 to skip the start-of-image marker.
    for (size_t i = 2; i + 9 < Bytes.size(); ++i) {
        const uint8_t m = Bytes[i + 1];
        // Markers C0 to CF open a frame header, except C4, C8 and CC.
        if (Bytes[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // Marker, two-byte length and precision fill the first five bytes, so the height
            // starts at offset 5, high byte first: 1200 becomes 04 B0.
            Bytes[i + 5] = uint8_t(Height >> 8);
            Bytes[i + 6] = uint8_t(Height);
            Bytes[i + 7] = uint8_t(Width >> 8);
            Bytes[i + 8] = uint8_t(Width);
            return Bytes;
        }
    }
    throw std::runtime_error("no frame header");
}
