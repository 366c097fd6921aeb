// SPDX-License-Identifier: MIT
// Showing a JPEG: where it goes, how often it decodes, and what a damaged file does.

#include "JpegControlFixture.h"

#include "platform/graphics/Bitmap.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QRgb BitmapPixel(const TBitmap& bits, std::ptrdiff_t x, int y) {
    const uint8_t* row = bits.ScanLine(y);
    if (bits.BitsPerPixel() == 8) {
        const TPaletteEntry& e = (*bits.Palette())[row[x]];
        return qRgb(e.Red, e.Green, e.Blue);
    }
    return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

TEST_F(JpegControl, DestinationRectangles) {
    Show("baseline-420.jpg"); // 45 x 31
    struct {
        bool Stretch, Center;
        int Width, Height;
        TRect Dest;
        bool Opaque;
    } const cases[] = {
        {true, false, 90, 20, Rect(0, 0, 90, 20), true},
        {false, false, 20, 10, Rect(0, 0, 45, 31), true},
        {false, false, 60, 40, Rect(0, 0, 45, 31), false},
        {false, true, 60, 40, Rect(7, 4, 52, 35), false},
        {false, true, 20, 10, Rect(-12, -10, 33, 21), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        Image->SetStretch(c.Stretch);
        Image->SetCenter(c.Center);
        Image->SetBounds(0, 0, c.Width, c.Height);
        EXPECT_EQ(Image->DestRect(), c.Dest);
        EXPECT_EQ(Image->Opaque(), c.Opaque);
    }
}

TEST_F(JpegControl, StretchedAndClippedPixels) {
    Show("baseline-420.jpg");
    Image->SetStretch(true);
    Image->SetBounds(0, 0, 90, 20);
    QImage shown = Grab();
    const TBitmap& bits = *Shown()->DecodedBitmap();
    // Columns doubled; rows: 31 squeezed to 20, each the source row under its centre.
    for (int x : {0, 1, 2, 45, 89})
        for (int y : {0, 7, 19})
            EXPECT_EQ(shown.pixel(x, y), BitmapPixel(bits, x / 2, (2 * y + 1) * 31 / 40))
                << x << "," << y;

    // Unstretched in a smaller control: the top-left part, 1:1.
    Image->SetStretch(false);
    Image->SetBounds(0, 0, 20, 10);
    shown = Grab();
    EXPECT_EQ(shown.pixel(19, 9), BitmapPixel(bits, 19, 9));
    EXPECT_EQ(shown.pixel(3, 4), BitmapPixel(bits, 3, 4));
}

TEST_F(JpegControl, GrayscaleIsShownAs8BitGrayLevels) {
    Show("gray.jpg");
    const QImage shown = Grab();
    const TBitmap& bits = *Shown()->DecodedBitmap();
    EXPECT_FALSE(Shown()->GrayScale());
    EXPECT_EQ(Shown()->PixelFormat(), jf24Bit);
    ASSERT_EQ(bits.BitsPerPixel(), 8);
    ASSERT_NE(bits.Palette(), nullptr);
    EXPECT_EQ(bits.Palette()->size(), 236u);
    for (int x : {0, 10, 32})
        EXPECT_EQ(shown.pixel(x, 5), BitmapPixel(bits, x, 5));
    // The picture's palette was taken in the active form: its mark is settled.
    EXPECT_FALSE(Shown()->PaletteModified());
}

TEST_F(JpegControl, OneDecodePerAssignment) {
    const uint64_t start = TJPEGImage::DecodeCount();
    Show("baseline-420.jpg");
    Image->SetStretch(true);
    Settle();
    Uncover();
    Uncover();
    Grab();
    EXPECT_EQ(TJPEGImage::DecodeCount(), start + 1);
    // Repaints copy the kept stretched pixels; nothing is scaled again.
    EXPECT_EQ(Image->StretchCache().Builds(), 1);
    EXPECT_EQ(Loaded.DecodedBitmap(), nullptr) << "the loader is never drawn";

    Show("progressive.jpg");
    Settle();
    Uncover();
    EXPECT_EQ(TJPEGImage::DecodeCount(), start + 2);
    EXPECT_EQ(Image->StretchCache().Builds(), 2);
}

TEST_F(JpegControl, TruncatedFileIsShownWithoutAMessage) {
    Show("truncated.jpg");
    Settle();
    Uncover();
    EXPECT_TRUE(H.Boxes.empty());
    ASSERT_NE(Shown()->DecodedBitmap(), nullptr);
    EXPECT_EQ(Shown()->DecodedBitmap()->Width(), 45);
}

TEST_F(JpegControl, DecodeErrorIsReportedOnceAfterThePaint) {
    Show("empty.jpg");
    Settle();
    Uncover();
    Uncover();
    ASSERT_EQ(H.Boxes.size(), 1u);
    EXPECT_EQ(H.Boxes[0].Text, "JPEG error #42.");
    // The same file handed over again is a new graphic: decoded, and reported, once more.
    Image->Picture()->Assign(&Loaded);
    Settle();
    Uncover();
    EXPECT_EQ(H.Boxes.size(), 2u);
}

// A picture refused before its bitmap is made, or failing before, draws nothing: the window
// shows the form's colour there, never the previous picture, at the failing paint and at
// every paint after it.
TEST_F(JpegControl, RefusedPictureLeavesTheFormsColourNotThePreviousPicture) {
    struct {
        const char* File;
        const char* Message;
    } const cases[] = {
        {"huge.jpg", "JPEG image too large (65500 x 65500 pixels)"},
        {"empty.jpg", "JPEG error #42."},
    };
    const QRgb formColour = Form->Widget()->palette().color(QPalette::Window).rgb();
    // The window as it stands on the screen, the control's area of it.
    auto onScreen = [&] {
        H.Process();
        return QGuiApplication::primaryScreen()
            ->grabWindow(Form->Widget()->winId())
            .toImage()
            .copy(0, 0, Image->Width(), Image->Height());
    };
    auto formColoured = [&](const QImage& shown) {
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != formColour)
                    return false;
        return true;
    };
    Image->SetStretch(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        H.Boxes.clear();
        Show("baseline-420.jpg");
        Settle();
        ASSERT_FALSE(formColoured(onScreen()));
        Show(c.File);
        Settle();
        ASSERT_EQ(H.BoxTexts(), std::vector<std::string>{c.Message});
        EXPECT_TRUE(formColoured(onScreen()));
        Uncover();
        EXPECT_TRUE(formColoured(onScreen()));
        EXPECT_EQ(H.Boxes.size(), 1u);
    }
}

TEST_F(JpegControl, PaletteMarkWaitsForAnActiveForm) {
    H.App().RestoreActiveForm(nullptr);
    Show("gray.jpg");
    Settle();
    EXPECT_TRUE(Shown()->PaletteModified());
    // The next change of the picture, in the active form, settles it.
    H.App().ActivateForm(Form);
    Image->SetCenter(true);
    EXPECT_FALSE(Shown()->PaletteModified());
}

} // namespace
