// SPDX-License-Identifier: MIT
// The control's decode settings: pushed into each JPEG it is handed, and into the one it
// holds when they change.

#include "JpegControlFixture.h"

#include "platform/graphics/Bitmap.h"

#include <vector>

namespace {

TEST(JPEGProperties, SettersCallOnChangeOnlyForANewValue) {
    TJPEGProperties p;
    std::vector<int> codes;
    p.OnChange = [&](uint8_t code) { codes.push_back(code); };
    p.SetGrayScale(false);
    p.SetPixelFormat(jf24Bit);
    p.SetProgressiveDisplay(false);
    p.SetPerformance(jpBestQuality);
    p.SetScale(jsFullSize);
    p.SetSmoothing(true);
    EXPECT_TRUE(codes.empty());
    p.SetGrayScale(true);
    p.SetPixelFormat(jf8Bit);
    p.SetProgressiveDisplay(true);
    p.SetPerformance(jpBestSpeed);
    p.SetScale(jsEighth);
    p.SetSmoothing(false);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(p.Scale(), jsEighth);
}

TEST(JPEGProperties, StoredDesignWithTheInitialValuesCallsNothing) {
    TJPEGProperties p;
    int calls = 0;
    p.OnChange = [&](uint8_t) { ++calls; };
    p.ReadDesign(TDesignValue::FromObject({
        {"GrayScale", TDesignValue::FromBool(false)},
        {"PixelFormat", TDesignValue::FromString("jf24Bit")},
        {"ProgressiveDisplay", TDesignValue::FromBool(false)},
        {"Performance", TDesignValue::FromString("jpBestQuality")},
        {"Scale", TDesignValue::FromString("jsFullSize")},
        {"Smoothing", TDesignValue::FromBool(true)},
    }));
    EXPECT_EQ(calls, 0);
    p.ReadDesign(TDesignValue::FromObject({{"Scale", TDesignValue::FromString("jsHalf")}}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.Scale(), jsHalf);
}

struct TSettingCase {
    const char* Name;
    void (*Change)(TJPEGProperties&);
    bool (*Taken)(const TJPEGImage&); // the graphic holds the new value
    bool Redecodes;
};

const TSettingCase SettingCases[] = {
    {"GrayScale", [](TJPEGProperties& p) { p.SetGrayScale(true); },
     [](const TJPEGImage& j) { return j.GrayScale(); }, true},
    {"PixelFormat", [](TJPEGProperties& p) { p.SetPixelFormat(jf8Bit); },
     [](const TJPEGImage& j) { return j.PixelFormat() == jf8Bit; }, true},
    {"ProgressiveDisplay", [](TJPEGProperties& p) { p.SetProgressiveDisplay(true); },
     [](const TJPEGImage& j) { return j.ProgressiveDisplay(); }, false},
    {"Performance", [](TJPEGProperties& p) { p.SetPerformance(jpBestSpeed); },
     [](const TJPEGImage& j) { return j.Performance() == jpBestSpeed; }, true},
    {"Scale", [](TJPEGProperties& p) { p.SetScale(jsHalf); },
     [](const TJPEGImage& j) { return j.Scale() == jsHalf; }, true},
    {"Smoothing", [](TJPEGProperties& p) { p.SetSmoothing(false); },
     [](const TJPEGImage& j) { return !j.Smoothing(); }, true},
};

TEST_F(JpegControl, ChangedSettingReachesTheShownJpeg) {
    for (const TSettingCase& c : SettingCases) {
        SCOPED_TRACE(c.Name);
        Image->JPEGProperties()->ReadDesign(TDesignValue::FromObject({}));
        Show("progressive.jpg");
        Settle();
        ASSERT_NE(Shown()->DecodedBitmap(), nullptr);
        const uint64_t decodes = TJPEGImage::DecodeCount();

        c.Change(*Image->JPEGProperties());
        EXPECT_TRUE(c.Taken(*Shown()));
        EXPECT_EQ(Shown()->DecodedBitmap() == nullptr, c.Redecodes);
        // A repaint follows, and decodes with the new value; progressive display waits for
        // the next decode without a repaint.
        EXPECT_EQ(Settle() > 0, c.Redecodes);
        EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + (c.Redecodes ? 1 : 0));

        // The next picture handed over gets the setting too.
        Show("baseline-420.jpg");
        EXPECT_TRUE(c.Taken(*Shown()));
        EXPECT_FALSE(c.Taken(Loaded));
        Settle();

        // Back to the viewer's settings for the next case.
        TJPEGProperties& p = *Image->JPEGProperties();
        p.SetGrayScale(false);
        p.SetPixelFormat(jf24Bit);
        p.SetProgressiveDisplay(false);
        p.SetPerformance(jpBestQuality);
        p.SetScale(jsFullSize);
        p.SetSmoothing(true);
        Settle();
    }
}

TEST_F(JpegControl, SettingsChangeWithoutAJpegDoesNothing) {
    Settle();
    const int paints = Image->Paints;
    Image->JPEGProperties()->SetScale(jsQuarter); // no graphic at all
    EXPECT_EQ(Settle(), 0);

    TBitmap bitmap;
    bitmap.SetSize(TPixelFormat::pf24bit, 10, 10);
    Image->Picture()->Assign(&bitmap);
    EXPECT_GT(Settle(), 0) << "a picture change still repaints";
    Image->JPEGProperties()->SetGrayScale(true);
    EXPECT_EQ(Settle(), 0);
    EXPECT_GT(Image->Paints, paints);
}

// On a screen of 8 bits a new graphic starts 8-bit, but the control pushes its 24-bit
// setting; the 24-bit picture is then drawn with halftone stretching.
TEST_F(JpegControl, EightBitScreenStillShows24BitHalftoned) {
    SetScreenBitsPerPixel(8);
    ResetJPEGDefaults();
    TJPEGImage loaded;
    EXPECT_EQ(loaded.PixelFormat(), jf8Bit);
    loaded.LoadFromFile(Fixture("baseline-420.jpg"));
    Image->SetStretch(true);
    Image->SetBounds(0, 0, 22, 15); // 45 x 31 pixels into about half
    Image->Picture()->Assign(&loaded);
    EXPECT_EQ(Shown()->PixelFormat(), jf24Bit);
    const QImage shown = Grab();
    const TBitmap& bits = *Shown()->DecodedBitmap();
    ASSERT_EQ(bits.BitsPerPixel(), 24);
    // Pixel (0, 0) averages the 2 x 2 source pixels it covers.
    int sum[3] = {0, 0, 0};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int i = 0; i < 3; ++i)
                sum[i] += bits.ScanLine(y)[3 * x + 2 - i];
    const QRgb p = shown.pixel(0, 0);
    EXPECT_EQ(qRed(p), (sum[0] + 2) / 4);
    EXPECT_EQ(qGreen(p), (sum[1] + 2) / 4);
    EXPECT_EQ(qBlue(p), (sum[2] + 2) / 4);
}

} // namespace
