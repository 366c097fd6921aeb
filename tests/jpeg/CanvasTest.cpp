// SPDX-License-Identifier: MIT
// Drawing bitmaps and JPEG pictures through the canvas: nearest neighbour, clipping,
// halftone, pictures beyond 32767 pixels and the kept stretched pixels.

#include "platform/graphics/Canvas.h"
#include "JPEGFixtures.h"
#include "jpegview/JPEGImage.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A 24-bit bitmap whose pixel (x, y) has red x, green y, blue 9.
void Number(TBitmap& b, int width, int height) {
    b.SetSize(TPixelFormat::pf24bit, width, height);
    for (int y = 0; y < height; ++y)
        for (std::ptrdiff_t x = 0; x < width; ++x) {
            uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = 9;
            p[1] = uint8_t(y);
            p[2] = uint8_t(x);
        }
}

// Draws onto a canvas of the given size, grey where nothing is drawn.
QImage DrawOn(int width, int height, const TRect& dest, TGraphic& g,
              TStretchCache* cache = nullptr) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(1, 2, 3));
    QPainter painter(&image);
    TCanvas canvas(&painter, width, height, cache);
    canvas.StretchDraw(dest, g);
    painter.end();
    return image;
}

// Source column (or row) the canvas shows at each destination position.
std::vector<int> Columns(const QImage& image, int y) {
    std::vector<int> out;
    out.reserve(image.width());
    for (int x = 0; x < image.width(); ++x)
        out.push_back(qRed(image.pixel(x, y)));
    return out;
}

TEST(Canvas, StretchRepeatsAndDropsPixels) {
    TBitmap b;
    Number(b, 4, 2);
    struct {
        int Width, Height;
        std::vector<int> Cols;
        std::vector<int> Rows;
    } const cases[] = {
        {8, 4, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 0, 1, 1}},
        {2, 1, {1, 3}, {1}},
        {4, 2, {0, 1, 2, 3}, {0, 1}},
        {6, 3, {0, 1, 1, 2, 3, 3}, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        const QImage image = DrawOn(c.Width, c.Height, Rect(0, 0, c.Width, c.Height), b);
        EXPECT_EQ(Columns(image, 0), c.Cols);
        for (int y = 0; y < c.Height; ++y) {
            EXPECT_EQ(qGreen(image.pixel(0, y)), c.Rows[size_t(y)]);
            EXPECT_EQ(qBlue(image.pixel(0, y)), 9);
        }
    }
}

TEST(Canvas, PartsOutsideTheCanvasAreClipped) {
    TBitmap b;
    Number(b, 10, 10);
    // At its own size on a smaller canvas: the top-left part.
    QImage image = DrawOn(4, 3, Rect(0, 0, 10, 10), b);
    EXPECT_EQ(Columns(image, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(qGreen(image.pixel(0, 2)), 2);
    // Centred, larger than the canvas: the middle part.
    image = DrawOn(4, 4, Rect(-3, -3, 7, 7), b);
    EXPECT_EQ(Columns(image, 0), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(qGreen(image.pixel(0, 0)), 3);
    // Smaller than the canvas: the rest keeps what was behind.
    image = DrawOn(12, 12, Rect(0, 0, 10, 10), b);
    EXPECT_EQ(image.pixel(10, 0), QColor(1, 2, 3).rgb());
    EXPECT_EQ(image.pixel(0, 11), QColor(1, 2, 3).rgb());
}

TEST(Canvas, PaletteColoursAndWhiteBeyondIt) {
    TBitmap b;
    b.SetSize(TPixelFormat::pf8bit, 3, 1);
    b.ScanLine(0)[0] = 0;
    b.ScanLine(0)[1] = 1;
    // Index 2 is left at its white fill, past the palette's two entries.
    b.SetPalette({{10, 20, 30}, {40, 50, 60}});
    const QImage image = DrawOn(3, 1, Rect(0, 0, 3, 1), b);
    EXPECT_EQ(image.pixel(0, 0), QColor(10, 20, 30).rgb());
    EXPECT_EQ(image.pixel(1, 0), QColor(40, 50, 60).rgb());
    EXPECT_EQ(image.pixel(2, 0), QColor(255, 255, 255).rgb());
}

TEST(Canvas, HalftoneOnlyForDeepBitmapsOnAShallowScreen) {
    TBitmap b;
    b.SetSize(TPixelFormat::pf24bit, 2, 1);
    std::fill_n(b.ScanLine(0), 3, 0); // black, then white
    TBitmap eight;
    eight.SetSize(TPixelFormat::pf8bit, 2, 1);
    eight.ScanLine(0)[0] = 0;
    eight.SetPalette({{0, 0, 0}});

    SetScreenBitsPerPixel(8);
    EXPECT_EQ(DrawOn(1, 1, Rect(0, 0, 1, 1), b).pixel(0, 0), QColor(128, 128, 128).rgb());
    EXPECT_EQ(DrawOn(1, 1, Rect(0, 0, 1, 1), eight).pixel(0, 0), QColor(255, 255, 255).rgb());
    SetScreenBitsPerPixel(24);
    EXPECT_EQ(DrawOn(1, 1, Rect(0, 0, 1, 1), b).pixel(0, 0), QColor(255, 255, 255).rgb());
    SetScreenBitsPerPixel(0);
}

// Drawn at its own size at any place: the far edges of a picture placed near the largest
// int wrap around, so nothing is drawn (and nothing overflows).
TEST(Canvas, DrawAtItsOwnSizeAnywhere) {
    TBitmap b;
    Number(b, 10, 10);
    const struct {
        int X, Y;
        QRgb TopLeft;
    } cases[] = {
        {0, 0, qRgb(0, 0, 9)},
        {-5, -2, qRgb(5, 2, 9)},
        {std::numeric_limits<int>::max() - 3, 0, qRgb(1, 2, 3)},
        {0, std::numeric_limits<int>::max(), qRgb(1, 2, 3)},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), qRgb(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        QPainter painter(&image);
        TCanvas canvas(&painter, 4, 4);
        canvas.Draw(c.X, c.Y, b);
        painter.end();
        EXPECT_EQ(image.pixel(0, 0), c.TopLeft);
    }
}

TEST(Canvas, PicturesBeyond32767PixelsDrawWhereTheyShould) {
    TJPEGImage wide;
    wide.LoadFromFile(FixturePath("wide.jpg"));
    wide.DIBNeeded();
    const TBitmap& bits = *wide.DecodedBitmap();
    ASSERT_EQ(bits.Width(), 40000);
    auto shown = [&](int x, int y) {
        uint8_t rgb[3];
        PixelRgb(bits, x, y, rgb);
        return QColor(rgb[0], rgb[1], rgb[2]).rgb();
    };
    // At its own size, moved left so that the columns past 32767 show.
    QImage image = DrawOn(600, 8, Rect(-39400, 0, 600, 8), wide);
    for (int x : {0, 255, 367, 599})
        EXPECT_EQ(image.pixel(x, 3), shown(39400 + x, 3)) << x;
    // Squeezed to 400 pixels: one column in a hundred, from the middle of each hundred.
    image = DrawOn(400, 8, Rect(0, 0, 400, 8), wide);
    for (int x : {0, 327, 328, 399})
        EXPECT_EQ(image.pixel(x, 0), shown(100 * x + 50, 0)) << x;

    TJPEGImage tall;
    tall.LoadFromFile(FixturePath("tall.jpg"));
    tall.DIBNeeded();
    ASSERT_EQ(tall.Height(), 40000);
    image = DrawOn(8, 100, Rect(0, -39900, 8, 100), tall);
    uint8_t rgb[3];
    PixelRgb(*tall.DecodedBitmap(), 2, 39999, rgb);
    EXPECT_EQ(image.pixel(2, 99), QColor(rgb[0], rgb[1], rgb[2]).rgb());
}

TEST(Canvas, StretchedPixelsAreKeptUntilBitmapOrPlaceChanges) {
    TBitmap b;
    Number(b, 50, 40);
    TStretchCache cache;
    DrawOn(20, 20, Rect(0, 0, 20, 20), b, &cache);
    DrawOn(20, 20, Rect(0, 0, 20, 20), b, &cache);
    EXPECT_EQ(cache.Builds(), 1);
    DrawOn(20, 20, Rect(0, 0, 19, 20), b, &cache);
    EXPECT_EQ(cache.Builds(), 2);
    b.ScanLine(3)[0] = 77;
    const QImage image = DrawOn(50, 40, Rect(0, 0, 50, 40), b, &cache);
    EXPECT_EQ(cache.Builds(), 3);
    EXPECT_EQ(qBlue(image.pixel(0, 3)), 77);
    cache.Clear();
    EXPECT_TRUE(cache.Empty());
}

// A screen of several device pixels per pixel (a painter over a device of that ratio, the
// control moved by an odd offset as inside a window): three pictures that meet edge to edge
// at odd places, one of them partly off the control. Each device pixel shows exactly one
// picture, stretched by the nearest rule over that picture's own device rectangle, and
// nothing lands outside the control. At ratio 1 this is the control's own pixels.
TEST(Canvas, StretchGoesStraightIntoDevicePixels) {
    const int width = 37, height = 23, offsetX = 3, offsetY = 5;
    struct TPart {
        TRect Dest;
        int Width, Height;
    };
    const TPart parts[] = {
        {Rect(-7, 3, 13, 17), 9, 5},   // starts left of the control, squeezed
        {Rect(13, 3, 31, 17), 41, 61}, // meets the first on the right, enlarged by a fraction
        {Rect(-7, 17, 31, 29), 3, 2},  // below both, its lower part past the control
    };
    std::vector<TBitmap> bitmaps(std::size(parts));
    std::vector<std::unique_ptr<TStretchCache>> caches;
    for (size_t i = 0; i < std::size(parts); ++i) {
        Number(bitmaps[i], parts[i].Width, parts[i].Height);
        for (int y = 0; y < parts[i].Height; ++y)
            for (std::ptrdiff_t x = 0; x < parts[i].Width; ++x)
                bitmaps[i].ScanLine(y)[3 * x] = uint8_t(100 + i);
        caches.push_back(std::make_unique<TStretchCache>());
    }
    // One cache per picture across every ratio, as a window moved from screen to screen.
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0, 1.0}) {
        SCOPED_TRACE(ratio);
        // Half up, the way the device's own edges are rounded.
        auto device = [&](int v, int offset) {
            return int(std::floor((v + offset) * ratio + 0.5));
        };
        const int deviceWidth = device(width + 4, offsetX),
                  deviceHeight = device(height + 4, offsetY);
        QImage image(deviceWidth, deviceHeight, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(1, 2, 3));
        {
            QPainter painter(&image);
            painter.translate(offsetX, offsetY);
            for (size_t i = 0; i < std::size(parts); ++i) {
                TCanvas cached(&painter, width, height, caches[i].get());
                cached.StretchDraw(parts[i].Dest, bitmaps[i]);
            }
        }
        const int left = device(0, offsetX), top = device(0, offsetY);
        const int right = device(width, offsetX), bottom = device(height, offsetY);
        int wrong = 0;
        for (int y = 0; y < deviceHeight; ++y)
            for (int x = 0; x < deviceWidth; ++x) {
                QRgb expected = QColor(1, 2, 3).rgb();
                for (size_t i = 0; i < std::size(parts); ++i) {
                    const TRect& d = parts[i].Dest;
                    const int l = device(d.Left, offsetX), r = device(d.Right, offsetX);
                    const int t = device(d.Top, offsetY), b = device(d.Bottom, offsetY);
                    if (x < l || x >= r || y < t || y >= b || x < left || x >= right || y < top ||
                        y >= bottom)
                        continue;
                    const int sx = int((2 * (x - l) + 1) * parts[i].Width / (2 * (r - l)));
                    const int sy = int((2 * (y - t) + 1) * parts[i].Height / (2 * (b - t)));
                    expected = qRgb(sx, sy, 100 + int(i));
                }
                if (image.pixel(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "device pixel " << x << "," << y << ": "
                                  << QColor(image.pixel(x, y)).name().toStdString() << " not "
                                  << QColor(expected).name().toStdString();
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A stretch made ahead, on another thread, for where a control will draw a bitmap: the draw
// at that very place copies it as it is, and shows what stretching at the draw shows; a draw
// anywhere else, on another screen, or of pixels changed since, stretches afresh.
TEST(Canvas, AStretchMadeAheadIsTheDrawsOwnWhereItWasMadeFor) {
    const int width = 37, height = 23;
    TBitmap b;
    Number(b, 61, 41);
    const TStretchPlace made{Rect(-4, 2, 30, 27), width, height, 3, 5, 1.5, false};
    const struct {
        const char* Name;
        TStretchPlace Drawn;
        int ScreenBits;   // of the screen at the draw
        bool ChangePixels; // the bitmap written between the stretch and the draw
        bool Taken;
    } cases[] = {
        {"the place it was made for", made, 24, false, true},
        {"another ratio", {made.Dest, width, height, 3, 5, 2.0, false}, 24, false, false},
        {"another corner", {made.Dest, width, height, 4, 5, 1.5, false}, 24, false, false},
        {"another rectangle", {Rect(-4, 2, 31, 27), width, height, 3, 5, 1.5, false}, 24, false,
         false},
        {"a control that cuts it", {made.Dest, 29, height, 3, 5, 1.5, false}, 24, false, false},
        {"a screen of 8 bits", made, 8, false, false},
        {"pixels changed", made, 24, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        Number(bitmap, 61, 41);
        TStretchCache ahead;
        std::thread([&] { StretchAhead(bitmap, made, ahead); }).join();
        ASSERT_FALSE(ahead.Empty());
        if (c.ChangePixels)
            bitmap.ScanLine(7)[0] = 200;
        SetScreenBitsPerPixel(c.ScreenBits);
        auto draw = [&](TStretchCache& cache, TStretchCache* offered) {
            const TStretchPlace& p = c.Drawn;
            QImage image(int(std::ceil((p.Left + p.Width + 2) * p.Scale)),
                         int(std::ceil((p.Top + p.Height + 2) * p.Scale)),
                         QImage::Format_RGB32);
            image.setDevicePixelRatio(p.Scale);
            image.fill(QColor(1, 2, 3));
            QPainter painter(&image);
            painter.translate(p.Left, p.Top);
            TCanvas canvas(&painter, p.Width, p.Height, &cache);
            canvas.StretchBlt(p.Dest, bitmap, offered);
            painter.end();
            return image;
        };
        TStretchCache drawn;
        const QImage withAhead = draw(drawn, &ahead);
        TStretchCache plain;
        const QImage atTheDraw = draw(plain, nullptr);
        SetScreenBitsPerPixel(0);
        EXPECT_TRUE(withAhead == atTheDraw) << "the same pixels either way";
        EXPECT_EQ(drawn.Builds(), c.Taken ? 0 : 1);
        EXPECT_EQ(ahead.Empty(), c.Taken);
    }
}

} // namespace
