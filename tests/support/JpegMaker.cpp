// SPDX-License-Identifier: MIT
#include "support/JpegMaker.h"

#include "support/PhotoMaker.h"

#include <cstddef>

// Paints a gradient through the encoder's row callback: grey or red rises across the width, green
// rises down the height, and blue stays constant.
std::string MakeJpeg(int width, int height, bool gray, int quality) {
    const std::vector<uint8_t> bytes =
        EncodeJpeg(width, height, gray ? 1 : 3, quality, false, [&](int y, uint8_t* row) {
            for (std::ptrdiff_t x = 0; x < width; ++x) {
                // Dividing by width - 1 brings the last column to 255; a width of 1 divides by 1,
                // not by zero.
                const auto across = static_cast<uint8_t>((x * 255) / (width > 1 ? width - 1 : 1));
                if (gray) {
                    row[x] = across;
                } else {
                    row[3 * x] = across;
                    row[3 * x + 1] =
                        static_cast<uint8_t>((y * 255) / (height > 1 ? height - 1 : 1));
                    row[3 * x + 2] = 128;
                }
            }
        });
    return std::string(bytes.begin(), bytes.end());
}
