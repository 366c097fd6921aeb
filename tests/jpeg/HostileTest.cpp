// SPDX-License-Identifier: MIT
// Damaged and hostile input: a clear error or a partial picture, never a crash, a hang or
// an allocation beyond the machine.

#include "JPEGFixtures.h"
#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Loads and decodes; returns the message of the error, or "" when there was none.
std::string LoadAndDecode(const std::vector<uint8_t>& bytes, bool progressiveDisplay = false) {
    TJPEGImage jpeg;
    jpeg.SetProgressiveDisplay(progressiveDisplay);
    TMemoryStream stream(bytes);
    try {
        jpeg.LoadFromStream(stream);
        jpeg.DIBNeeded();
        TCanvas canvas(nullptr, 40, 30);
        canvas.StretchDraw(Rect(0, 0, 40, 30), jpeg);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(Hostile, ErrorsInTheProgramsWords) {
    struct {
        const char* File;
        bool ProgressiveDisplay;
        const char* Message;
    } const cases[] = {
        {"huge.jpg", false, "JPEG image too large (65500 x 65500 pixels)"},
        {"huge-progressive.jpg", true, "JPEG image too large (65500 x 65500 pixels)"},
        {"many-scans.jpg", false, "JPEG image has too many scans"},
        {"many-scans.jpg", true, "JPEG image has too many scans"},
        {"cut-in-table.jpg", false, "JPEG error #8"}, // a bogus Huffman table
        {"not-a-jpeg.jpg", false, "JPEG error #53"},
        {"two-components.jpg", false, "JPEG error #27"}, // no conversion to RGB
        {"header-only.jpg", false, "JPEG error #59"}, // no image before the end
        {"truncated.jpg", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(LoadAndDecode(ReadFileBytes(FixturePath(c.File)), c.ProgressiveDisplay),
                  c.Message);
    }
}

TEST(Hostile, TooLargeForTheMemoryLimit) {
    SetGraphicMemoryLimit(uint64_t{45} * 31 * 3); // less than the bitmap with its row padding
    EXPECT_EQ(LoadAndDecode(ReadFileBytes(FixturePath("baseline-420.jpg"))),
              "JPEG image too large (45 x 31 pixels)");
    SetGraphicMemoryLimit(0);
}

// A decode that fails after the bitmap was sized keeps what it decoded and is not repeated.
TEST(Hostile, FailedDecodeKeepsItsRows) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(FixturePath("bad-table-after-scan.jpg"));
    EXPECT_THROW(jpeg.DIBNeeded(), EJPEG);
    ASSERT_NE(jpeg.DecodedBitmap(), nullptr);
    const TReferenceImage ref = DjpegBmp("", FixturePath("baseline-420.jpg"));
    EXPECT_EQ(BitmapBody(*jpeg.DecodedBitmap()), ref.Body);
    const uint64_t decodes = TJPEGImage::DecodeCount();
    EXPECT_NO_THROW(jpeg.DIBNeeded());
    EXPECT_EQ(TJPEGImage::DecodeCount(), decodes);

    // Progressive display: the passes before the damaged table are in the bitmap.
    TJPEGImage progressive;
    progressive.SetProgressiveDisplay(true);
    progressive.LoadFromFile(FixturePath("cut-in-table.jpg"));
    EXPECT_THROW(progressive.DIBNeeded(), EJPEG);
    const std::vector<uint8_t> body = BitmapBody(*progressive.DecodedBitmap());
    ASSERT_FALSE(body.empty());
    EXPECT_NE(std::count(body.begin(), body.end(), 0xFF), std::ptrdiff_t(body.size()));
}

TEST(Hostile, EveryCutOfAFileIsHandled) {
    for (const char* file : {"baseline-420.jpg", "progressive.jpg", "arithmetic-progressive.jpg"}) {
        const std::vector<uint8_t> whole = ReadFileBytes(FixturePath(file));
        for (size_t n = 0; n < whole.size(); ++n) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
            const std::string message = LoadAndDecode(cut);
            EXPECT_TRUE(message.empty() || message.rfind("JPEG error #", 0) == 0)
                << file << " cut at " << n << ": " << message;
            LoadAndDecode(cut, true);
        }
    }
}

TEST(Hostile, RandomBytesAndFlippedBits) {
    std::mt19937 random(20261216);
    const std::vector<uint8_t> seed = ReadFileBytes(FixturePath("progressive.jpg"));
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes;
        if (round % 2) {
            bytes.resize(random() % 2000);
            for (uint8_t& b : bytes)
                b = uint8_t(random());
            if (round % 4 == 1 && bytes.size() > 2)
                bytes[0] = 0xFF, bytes[1] = 0xD8;
        } else {
            bytes = seed;
            for (int flips = 0; flips < 1 + round % 8; ++flips)
                bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
        }
        LoadAndDecode(bytes, round % 3 == 0);
    }
}

} // namespace
