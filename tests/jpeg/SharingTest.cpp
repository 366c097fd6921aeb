// SPDX-License-Identifier: MIT
// Assignment shares the compressed bytes; options and their effect on the decoded bitmap.

#include "JPEGFixtures.h"
#include "jpegview/JPEGImage.h"

#include <gtest/gtest.h>

namespace {

// The loader gets a scale and grayscale unlike the defaults before it loads, so the checks can
// tell the data both graphics share from the options each keeps for itself.
TEST(Sharing, AssignmentSharesTheBytesNotTheOptions) {
    TJPEGImage loaded;
    loaded.SetScale(jsHalf);
    loaded.SetGrayScale(true);
    loaded.LoadFromFile(FixturePath("baseline-420.jpg"));
    const TJPEGData* bytes = loaded.Data();

    TJPEGImage shown;
    shown.Assign(loaded);
    EXPECT_EQ(shown.Data(), bytes);
    // One use by the loader and one by the shown graphic.
    EXPECT_EQ(loaded.DataUseCount(), 2);
    EXPECT_EQ(shown.Scale(), jsFullSize);
    EXPECT_FALSE(shown.GrayScale());
    EXPECT_EQ(shown.Width(), 45);
    // Half of 45 is 22.5, and the scaled size rounds up to 23.
    EXPECT_EQ(loaded.Width(), 23);
    // The loader was never decoded, so there was no bitmap to copy, and reading the widths above
    // did not cause a decode either.
    EXPECT_EQ(shown.DecodedBitmap(), nullptr);

    // The next load gives the loader new bytes; the shown graphic keeps its own.
    loaded.LoadFromFile(FixturePath("gray.jpg"));
    EXPECT_EQ(shown.Data(), bytes);
    // The loader let go of the old bytes when it loaded another file, which leaves the shown
    // graphic as their one holder.
    EXPECT_EQ(shown.DataUseCount(), 1);
    EXPECT_EQ(shown.Width(), 45);
}

TEST(Sharing, DecodedBitmapIsCopied) {
    TJPEGImage a;
    a.LoadFromFile(FixturePath("gray.jpg"));
    a.DIBNeeded();
    // The count is shared by all graphics, so it is noted after the first decode and compared with
    // itself later.
    const uint64_t decodes = TJPEGImage::DecodeCount();
    TJPEGImage b;
    b.Assign(a);
    ASSERT_NE(b.DecodedBitmap(), nullptr);
    EXPECT_NE(b.DecodedBitmap(), a.DecodedBitmap());
    EXPECT_EQ(BitmapBody(*b.DecodedBitmap()), BitmapBody(*a.DecodedBitmap()));
    // The copied bitmap already meets this call, so the count stays where it was.
    b.DIBNeeded();
    EXPECT_EQ(TJPEGImage::DecodeCount(), decodes);
}

struct TOptionCase {
    const char* Name;
    // With false this sets the value a new graphic starts with, with true a different one;
    // Smoothing starts as true, hence the negation in its row.
    void (*Set)(TJPEGImage&, bool ToOther);
    bool MarksPalette;
    bool DropsBitmap;
};

const TOptionCase OptionCases[] = {
    {"GrayScale", [](TJPEGImage& j, bool o) { j.SetGrayScale(o); }, true, true},
    {"PixelFormat", [](TJPEGImage& j, bool o) { j.SetPixelFormat(o ? jf8Bit : jf24Bit); }, true,
     true},
    {"Performance",
     [](TJPEGImage& j, bool o) { j.SetPerformance(o ? jpBestSpeed : jpBestQuality); }, true, true},
    {"Scale", [](TJPEGImage& j, bool o) { j.SetScale(o ? jsQuarter : jsFullSize); }, false, true},
    {"Smoothing", [](TJPEGImage& j, bool o) { j.SetSmoothing(!o); }, false, true},
    {"ProgressiveDisplay", [](TJPEGImage& j, bool o) { j.SetProgressiveDisplay(o); }, false, false},
};

TEST(Options, ChangingOneDropsTheBitmapAndNotifies) {
    for (const TOptionCase& c : OptionCases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage jpeg;
        jpeg.LoadFromFile(FixturePath("baseline-444.jpg"));
        jpeg.DIBNeeded();
        // Cleared after the decode, so that a flag found set at the end comes from the setter.
        jpeg.SetPaletteModified(false);
        int changes = 0;
        jpeg.OnChange = [&](TObject* sender) {
            EXPECT_EQ(sender, &jpeg);
            ++changes;
        };
        c.Set(jpeg, false); // the value it has
        EXPECT_EQ(changes, 0);
        EXPECT_NE(jpeg.DecodedBitmap(), nullptr);

        c.Set(jpeg, true);
        // ProgressiveDisplay is the one row that keeps its bitmap, and it must then stay silent
        // too.
        EXPECT_EQ(changes, c.DropsBitmap ? 1 : 0);
        EXPECT_EQ(jpeg.DecodedBitmap() == nullptr, c.DropsBitmap);
        EXPECT_EQ(jpeg.PaletteModified(), c.MarksPalette);
    }
}

TEST(Options, ScaleGivesLibjpegsOutputSizeBeforeDecoding) {
    struct {
        TJPEGScale Scale;
        int Width, Height;
    } const cases[] = {
        {jsFullSize, 37, 23}, {jsHalf, 19, 12}, {jsQuarter, 10, 6}, {jsEighth, 5, 3}};
    // Each side is divided by the scale and rounded up: 37 x 23 at a quarter is 9.25 x 5.75,
    // giving 10 x 6.
    for (const auto& c : cases) {
        TJPEGImage jpeg;
        jpeg.SetScale(c.Scale);
        jpeg.LoadFromFile(FixturePath("baseline-444.jpg"));
        EXPECT_EQ(jpeg.Width(), c.Width);
        EXPECT_EQ(jpeg.Height(), c.Height);
        jpeg.DIBNeeded();
        EXPECT_EQ(jpeg.DecodedBitmap()->Width(), c.Width);
        EXPECT_EQ(jpeg.DecodedBitmap()->Height(), c.Height);
    }
}

TEST(Options, DefaultsFollowTheScreen) {
    SetScreenBitsPerPixel(8);
    // The reset must follow the change of screen depth, as the graphic created next takes its
    // defaults from it.
    ResetJPEGDefaults();
    EXPECT_EQ(TJPEGImage().PixelFormat(), jf8Bit);
    SetScreenBitsPerPixel(32);
    ResetJPEGDefaults();
    const TJPEGImage jpeg;
    EXPECT_EQ(jpeg.PixelFormat(), jf24Bit);
    EXPECT_FALSE(jpeg.GrayScale());
    EXPECT_EQ(jpeg.Performance(), jpBestQuality);
    EXPECT_FALSE(jpeg.ProgressiveDisplay());
    EXPECT_EQ(jpeg.Scale(), jsFullSize);
    EXPECT_TRUE(jpeg.Smoothing());
    // The screen depth and the defaults outlive this test, so both are put back for those that run
    // after it.
    SetScreenBitsPerPixel(0);
    ResetJPEGDefaults();
}

// Taking a palette from libjpeg raises the change notification at the end of the decode;
// a 24-bit decode raises none.
TEST(Options, PaletteFromTheDecodeIsAnnounced) {
    for (const char* file : {"gray.jpg", "baseline-420.jpg"}) {
        SCOPED_TRACE(file);
        TJPEGImage jpeg;
        jpeg.LoadFromFile(FixturePath(file));
        int changes = 0;
        // Attached after the load, so that only notifications from the decode are counted.
        jpeg.OnChange = [&](TObject*) { ++changes; };
        jpeg.DIBNeeded();
        const bool gray = std::string(file) == "gray.jpg";
        EXPECT_EQ(changes, gray ? 1 : 0);
        EXPECT_EQ(jpeg.PaletteModified(), gray);
        EXPECT_EQ(jpeg.Palette() != nullptr, gray);
    }
}

} // namespace
