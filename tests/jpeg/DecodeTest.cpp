// SPDX-License-Identifier: MIT
// Decoded bitmaps against libjpeg's own decoder, byte for byte.

#include "JPEGFixtures.h"
#include "jpegview/JPEGImage.h"
#include "jpegview/JPEGPrefetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Each case decodes one fixture through TJPEGImage and again through the djpeg command, then
// compares size, depth, raw rows and palette. The options reach the two sides separately:
// Configure sets the fields on the graphic, while DjpegArgs goes to the command line, so a case
// must state the same settings twice. Both parameterized tests end in ExpectDjpegsPicture and
// differ in how the picture is made, directly in DIBNeeded or first requested from the shared
// prefetcher. CMYK files have their own test, which also measures the distance from the source
// picture.
struct TDecodeCase {
    const char* Name;
    const char* File;
    // Nothing derives this from the fields below, so the two are kept in step by hand: jsHalf goes
    // with "-scale 1/2", jpBestSpeed with "-dct fast". ProgressiveDisplay has no counterpart here,
    // since showing the passes must not change the final picture.
    const char* DjpegArgs;
    // The table fills these by position, so a new field belongs at the end, with a default that
    // suits the rows that stop early.
    bool GrayScale = false;
    TJPEGPixelFormat PixelFormat = jf24Bit;
    TJPEGPerformance Performance = jpBestQuality;
    TJPEGScale Scale = jsFullSize;
    bool ProgressiveDisplay = false;
};

// The viewer's settings unless a case says otherwise. Grayscale files always come out as
// 236 gray levels, one pass, Floyd-Steinberg.
const TDecodeCase Cases[] = {
    {"Baseline444", "baseline-444.jpg", ""},
    {"Baseline422", "baseline-422.jpg", ""},
    {"Baseline420", "baseline-420.jpg", ""},
    {"RestartMarkers", "restart.jpg", ""},
    {"Progressive", "progressive.jpg", ""},
    {"ProgressiveDisplayed", "progressive.jpg", "", false, jf24Bit, jpBestQuality, jsFullSize,
     true},
    {"Arithmetic", "arithmetic.jpg", ""},
    {"ArithmeticProgressive", "arithmetic-progressive.jpg", ""},
    {"Gray", "gray.jpg", "-colors 236 -onepass -dither fs"},
    {"GrayProgressive", "gray-progressive.jpg", "-colors 236 -onepass -dither fs"},
    {"GrayProgressiveDisplayed", "gray-progressive.jpg", "-colors 236 -onepass -dither fs", false,
     jf24Bit, jpBestQuality, jsFullSize, true},
    {"Truncated", "truncated.jpg", ""},
    {"TruncatedProgressive", "truncated-progressive.jpg", ""},
    {"TruncatedProgressiveDisplayed", "truncated-progressive.jpg", "", false, jf24Bit,
     jpBestQuality, jsFullSize, true},
    {"Wide", "wide.jpg", ""},
    {"Tall", "tall.jpg", ""},
    {"WideProgressive", "wide-progressive.jpg", ""},
    {"Half", "baseline-420.jpg", "-scale 1/2", false, jf24Bit, jpBestQuality, jsHalf},
    {"Quarter", "restart.jpg", "-scale 1/4", false, jf24Bit, jpBestQuality, jsQuarter},
    {"Eighth", "baseline-444.jpg", "-scale 1/8", false, jf24Bit, jpBestQuality, jsEighth},
    {"GrayHalf", "gray.jpg", "-colors 236 -onepass -scale 1/2", false, jf24Bit, jpBestQuality,
     jsHalf},
    {"BestSpeed", "baseline-420.jpg", "-dct fast", false, jf24Bit, jpBestSpeed},
    {"EightBit", "baseline-420.jpg", "-colors 236", false, jf8Bit},
    {"EightBitBestSpeed", "baseline-422.jpg", "-colors 236 -onepass -dither ordered -dct fast",
     false, jf8Bit, jpBestSpeed},
    {"EightBitProgressiveDisplayed", "progressive.jpg", "-colors 236", false, jf8Bit, jpBestQuality,
     jsFullSize, true},
    {"GrayScaleOption", "baseline-444.jpg", "-grayscale -colors 236 -onepass", true},
    {"GrayScaleOptionBestSpeed", "progressive.jpg",
     "-grayscale -colors 236 -onepass -dither ordered -dct fast", true, jf24Bit, jpBestSpeed},
};

// The helpers are static and the fixture holds no state, so each test owns its graphic and can
// place Configure before whatever reads the options.
class DecodeMatchesDjpeg : public ::testing::TestWithParam<TDecodeCase> {
  protected:
    // A graphic with the case's options.
    static void Configure(TJPEGImage& jpeg, const TDecodeCase& c) {
        jpeg.SetGrayScale(c.GrayScale);
        jpeg.SetPixelFormat(c.PixelFormat);
        jpeg.SetPerformance(c.Performance);
        jpeg.SetScale(c.Scale);
        jpeg.SetProgressiveDisplay(c.ProgressiveDisplay);
    }
    static void ExpectDjpegsPicture(const TJPEGImage& jpeg, const TDecodeCase& c);
};

// The checks run from coarse to fine: existence, size and depth stop the comparison when they
// fail, because the byte comparison means nothing without them. ASSERT leaves only this helper,
// not the calling test, so callers keep it as their last step.
void DecodeMatchesDjpeg::ExpectDjpegsPicture(const TJPEGImage& jpeg, const TDecodeCase& c) {
    ASSERT_NE(jpeg.DecodedBitmap(), nullptr);
    const TBitmap& bitmap = *jpeg.DecodedBitmap();
    const TReferenceImage ref = DjpegBmp(c.DjpegArgs, FixturePath(c.File));
    ASSERT_EQ(bitmap.Width(), ref.Width);
    ASSERT_EQ(bitmap.Height(), ref.Height);
    ASSERT_EQ(bitmap.BitsPerPixel(), ref.BitsPerPixel);
    // The graphic itself must report the scaled size, not the size in the file. For the 45 x 31
    // picture at 1/2, libjpeg rounds up to 23 x 16.
    EXPECT_EQ(jpeg.Width(), ref.Width);
    EXPECT_EQ(jpeg.Height(), ref.Height);
    const std::vector<uint8_t> body = BitmapBody(bitmap);
    ASSERT_EQ(body.size(), ref.Body.size());
    // Searching for the first mismatch, rather than comparing the vectors whole, lets a failure
    // name its place. With 45 pixels of 3 bytes a row takes 136 bytes with padding, so offset 300
    // is row 2 from the bottom, byte 28. The equal sizes asserted above keep the index inside both
    // buffers.
    size_t first = 0;
    while (first < body.size() && body[first] == ref.Body[first])
        ++first;
    EXPECT_EQ(first, body.size()) << "first difference in row " << first / bitmap.RowBytes()
                                  << " from the bottom, byte " << first % bitmap.RowBytes();
    if (ref.BitsPerPixel == 8) {
        // djpeg pads libjpeg's colour map with black to 256 entries; ours is the map itself.
        ASSERT_NE(bitmap.Palette(), nullptr);
        const TPalette& ours = *bitmap.Palette();
        // std::equal below is given no end for the second range, so a longer palette on our side
        // would read past djpeg's.
        ASSERT_LE(ours.size(), ref.Palette.size());
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), ref.Palette.begin()));
        // With a map of 236 entries this covers entries 236 to 255.
        for (size_t i = ours.size(); i < ref.Palette.size(); ++i)
            EXPECT_EQ(ref.Palette[i], TPaletteEntry{});
    } else {
        EXPECT_EQ(bitmap.Palette(), nullptr);
    }
}

TEST_P(DecodeMatchesDjpeg, ByteForByte) {
    const TDecodeCase& c = GetParam();
    TJPEGImage jpeg;
    Configure(jpeg, c);
    jpeg.LoadFromFile(FixturePath(c.File));
    // Loading reads just the header; the decode happens here, and DecodedBitmap() would still be
    // null without it.
    jpeg.DIBNeeded();
    ExpectDjpegsPicture(jpeg, c);
}

// Decoded ahead by the worker, then taken by the first decode.
TEST_P(DecodeMatchesDjpeg, DecodedAhead) {
    const TDecodeCase& c = GetParam();
    TJPEGImage jpeg;
    Configure(jpeg, c);
    // The prefetcher is shared by the whole process and earlier cases have raised its count, so
    // only the difference tells anything.
    const uint64_t adopted = JPEGPrefetcher().Adopted();
    // The options are read from the graphic, so Configure has to come first; path and options then
    // agree with the load that follows.
    JPEGPrefetcher().Request(FixturePath(c.File), jpeg.DecodeOptions(), 0, false);
    jpeg.LoadFromFile(FixturePath(c.File));
    jpeg.DIBNeeded();
    // Without this check a prefetch that was ignored would go unnoticed, because an ordinary
    // decode gives the same picture. The test does not wait for the worker; the count must have
    // risen by the time DIBNeeded returns.
    EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + 1);
    ExpectDjpegsPicture(jpeg, c);
}

// Every case runs through both tests. GoogleTest needs the names to be unique and made of letters,
// digits and underscores, which binds the Name column of the table.
INSTANTIATE_TEST_SUITE_P(Fixtures, DecodeMatchesDjpeg, ::testing::ValuesIn(Cases),
                         [](const auto& Case) { return std::string(Case.param.Name); });

// CMYK and YCCK files come out as RGB. Adobe's inverted inks match libjpeg's own conversion
// in djpeg; all three stay close to the picture they were made from.
TEST(DecodeCmyk, ConvertedToRgb) {
    const TRgbImage source = ReadPpm(ReadFileBytes(FixturePath("cmyk-source.ppm")));
    for (const char* file : {"cmyk-plain.jpg", "cmyk-adobe.jpg", "ycck.jpg"}) {
        SCOPED_TRACE(file);
        TJPEGImage jpeg;
        jpeg.LoadFromFile(FixturePath(file));
        jpeg.DIBNeeded();
        const TBitmap& bitmap = *jpeg.DecodedBitmap();
        ASSERT_EQ(bitmap.BitsPerPixel(), 24);
        ASSERT_EQ(bitmap.Width(), source.Width);
        ASSERT_EQ(bitmap.Height(), source.Height);
        const bool adobe = std::string(file) != "cmyk-plain.jpg";
        // For the plain file the reference stays empty, so ref.Rgb may be indexed only under the
        // adobe flag.
        const TRgbImage ref = adobe ? DjpegPpm("", FixturePath(file)) : TRgbImage{};
        // Summed over all samples in 64 bits. The final division drops the fraction, so any mean
        // below 7 passes the limit of 6.
        int64_t error = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                uint8_t rgb[3];
                PixelRgb(bitmap, x, y, rgb);
                // PPM rows run top-down without padding, so the offset comes from the width alone:
                // in a picture 10 wide, pixel (2, 1) starts at byte 36.
                const size_t at = (size_t(y) * bitmap.Width() + x) * 3;
                for (int i = 0; i < 3; ++i) {
                    if (adobe) {
                        ASSERT_EQ(rgb[i], ref.Rgb[at + i]) << "at " << x << "," << y;
                    }
                    error += std::abs(rgb[i] - source.Rgb[at + i]);
                }
            }
        // Mean error per sample: what JPEG's losses leave, not a wrong conversion.
        EXPECT_LE(error / (int64_t(source.Width) * source.Height * 3), 6);
    }
}

} // namespace
