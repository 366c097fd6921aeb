// SPDX-License-Identifier: MIT
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

struct TStretchCache::TData {
    uint64_t Stamp = 0;
    TRect Dest;
    TRect Visible;
    bool Halftone = false;
    QImage Pixels;
};

TStretchCache::TStretchCache() : FData(std::make_unique<TData>()) {}
TStretchCache::~TStretchCache() = default;
void TStretchCache::Clear() {
    *FData = TData{};
}
bool TStretchCache::Empty() const {
    return FData->Pixels.isNull();
}

namespace {

using Wide = __int128;

// Source index of destination index I when Span destination pixels show Count source
// pixels: the source pixel under the destination pixel's centre.
int64_t Nearest(int64_t I, int64_t Count, int64_t Span) {
    return static_cast<int64_t>((Wide(2 * I + 1) * Count) / (Wide(2) * Span));
}

// First source index covered by destination index I.
int64_t BoxStart(int64_t I, int64_t Count, int64_t Span) {
    return static_cast<int64_t>((Wide(I) * Count) / Span);
}

inline uint32_t Pack(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

void BuildColorTable(const TBitmap& bitmap, uint32_t (&table)[256]) {
    const TPalette* palette = bitmap.Palette();
    for (size_t i = 0; i < 256; ++i) {
        if (palette && i < palette->size()) {
            const TPaletteEntry& e = (*palette)[i];
            table[i] = Pack(e.Red, e.Green, e.Blue);
        } else {
            table[i] = Pack(255, 255, 255);
        }
    }
}

// Nearest neighbour: every destination pixel copies one source pixel.
void StretchNearest(const TBitmap& bitmap, const TRect& dest, const TRect& vis, QImage& out) {
    const int64_t dw = int64_t(dest.Right) - dest.Left;
    const int64_t dh = int64_t(dest.Bottom) - dest.Top;
    const int vw = vis.Right - vis.Left;
    const int vh = vis.Bottom - vis.Top;
    const bool eight = bitmap.PixelFormat() == TPixelFormat::pf8bit;
    uint32_t table[256];
    if (eight)
        BuildColorTable(bitmap, table);
    std::vector<size_t> column(static_cast<size_t>(vw));
    for (int x = 0; x < vw; ++x) {
        const int64_t sx = Nearest(int64_t(vis.Left) - dest.Left + x, bitmap.Width(), dw);
        column[static_cast<size_t>(x)] = static_cast<size_t>(sx) * (eight ? 1 : 3);
    }
    // Columns whose pixel can be read as four bytes without passing the row's end.
    int wide = vw;
    while (wide > 0 && column[size_t(wide - 1)] + 4 > bitmap.RowBytes())
        --wide;
    int64_t previous = -1;
    for (int y = 0; y < vh; ++y) {
        const int64_t sy = Nearest(int64_t(vis.Top) - dest.Top + y, bitmap.Height(), dh);
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        if (sy == previous) {
            std::memcpy(row, out.constScanLine(y - 1), size_t(vw) * 4);
            continue;
        }
        previous = sy;
        const uint8_t* src = bitmap.ScanLine(static_cast<int>(sy));
        if (eight) {
            for (int x = 0; x < vw; ++x)
                row[x] = table[src[column[size_t(x)]]];
        } else {
            // Blue, green, red and one byte more, little-endian: 0x??RRGGBB.
            for (int x = 0; x < wide; ++x) {
                uint32_t v;
                std::memcpy(&v, src + column[size_t(x)], 4);
                row[x] = v | 0xFF000000u;
            }
            for (int x = wide; x < vw; ++x) {
                const uint8_t* p = src + column[size_t(x)];
                row[x] = Pack(p[2], p[1], p[0]);
            }
        }
    }
}

// Halftone (24-bit bitmaps): every destination pixel is the average of the source pixels
// it covers.
void StretchHalftone(const TBitmap& bitmap, const TRect& dest, const TRect& vis, QImage& out) {
    const int64_t dw = int64_t(dest.Right) - dest.Left;
    const int64_t dh = int64_t(dest.Bottom) - dest.Top;
    const int vw = vis.Right - vis.Left;
    const int vh = vis.Bottom - vis.Top;
    const int64_t sw = bitmap.Width();
    const int64_t sh = bitmap.Height();
    std::vector<int64_t> x0(static_cast<size_t>(vw)), x1(static_cast<size_t>(vw));
    for (int x = 0; x < vw; ++x) {
        const int64_t i = int64_t(vis.Left) - dest.Left + x;
        x0[size_t(x)] = BoxStart(i, sw, dw);
        x1[size_t(x)] = std::max(x0[size_t(x)] + 1, BoxStart(i + 1, sw, dw));
    }
    std::vector<uint64_t> sum(static_cast<size_t>(vw) * 3);
    for (int y = 0; y < vh; ++y) {
        const int64_t i = int64_t(vis.Top) - dest.Top + y;
        const int64_t y0 = BoxStart(i, sh, dh);
        const int64_t y1 = std::max(y0 + 1, BoxStart(i + 1, sh, dh));
        std::fill(sum.begin(), sum.end(), 0);
        for (int64_t sy = y0; sy < y1; ++sy) {
            const uint8_t* src = bitmap.ScanLine(static_cast<int>(sy));
            for (int x = 0; x < vw; ++x) {
                uint64_t* s = &sum[size_t(x) * 3];
                for (int64_t sx = x0[size_t(x)]; sx < x1[size_t(x)]; ++sx) {
                    s[0] += src[sx * 3 + 2];
                    s[1] += src[sx * 3 + 1];
                    s[2] += src[sx * 3];
                }
            }
        }
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < vw; ++x) {
            const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1[size_t(x)] - x0[size_t(x)]);
            const uint64_t* s = &sum[size_t(x) * 3];
            row[x] = Pack(uint8_t((s[0] + n / 2) / n), uint8_t((s[1] + n / 2) / n),
                          uint8_t((s[2] + n / 2) / n));
        }
    }
}

} // namespace

TCanvas::TCanvas(QPainter* Painter, int Width, int Height, TStretchCache* Cache)
    : FPainter(Painter), FWidth(Width), FHeight(Height), FCache(Cache) {
    if (!FCache) {
        FOwnCache = std::make_unique<TStretchCache>();
        FCache = FOwnCache.get();
    }
}

TCanvas::~TCanvas() = default;

void TCanvas::StretchDraw(const TRect& Rect, TGraphic& Graphic) {
    Graphic.Draw(*this, Rect);
}

void TCanvas::Draw(int X, int Y, TGraphic& Graphic) {
    // The far edges wrap around past the largest int, as 32-bit sums do on the original
    // platform: a picture placed there draws nothing.
    auto plus = [](int a, int b) {
        return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    Graphic.Draw(*this, Rect(X, Y, plus(X, Graphic.Width()), plus(Y, Graphic.Height())));
}

namespace {

// Where a position along one axis lands in device pixels: the painter's scale and offset,
// rounded half up. Both edges of every rectangle go through the same rule, so rectangles
// that meet in the control's pixels meet in device pixels too, with no gap and no overlap.
int ToDevice(int Position, double Scale, double Offset) {
    const double limit = 1 << 30;
    return static_cast<int>(std::clamp(std::floor(Position * Scale + Offset + 0.5), -limit, limit));
}

// How a painter maps the control's pixels onto its device's: scale and offset along each axis.
// A painter that rotates or shears counts as not mapped, and keeps the control's pixels.
struct TDeviceMap {
    bool Mapped = false;
    double Sx = 1, Sy = 1, Dx = 0, Dy = 0;
};

TDeviceMap DeviceMap(const QTransform& Device) {
    if (Device.type() > QTransform::TxScale)
        return {};
    return {true, Device.m11(), Device.m22(), Device.dx(), Device.dy()};
}

// Copies pixels 1:1 onto the device, their top-left corner at Vis's in device pixels.
void CopyToDevice(QPainter& Painter, const TRect& Vis, const QImage& Pixels) {
    const QTransform device = Painter.deviceTransform();
    const TDeviceMap m = DeviceMap(device);
    if (!m.Mapped || (m.Sx == 1.0 && m.Sy == 1.0)) {
        Painter.drawImage(QPointF((Vis.Left - m.Dx) / m.Sx, (Vis.Top - m.Dy) / m.Sy), Pixels);
        return;
    }
    // For the length of the copy the painter maps the control's pixels straight onto the
    // device's, moved to the copy's corner.
    Painter.save();
    Painter.setWorldTransform(QTransform::fromTranslate(Vis.Left, Vis.Top) * device.inverted() *
                              Painter.worldTransform());
    Painter.drawImage(QPointF(0, 0), Pixels);
    Painter.restore();
}

} // namespace

namespace {

// Where a stretch of Dest goes in device pixels, and the part of it on a canvas of Width x
// Height: false when nothing of it is.
bool DevicePlace(const TRect& Dest, int Width, int Height, const TDeviceMap& m, TRect& DevDest,
                 TRect& Visible) {
    DevDest = Rect(ToDevice(Dest.Left, m.Sx, m.Dx), ToDevice(Dest.Top, m.Sy, m.Dy),
                   ToDevice(Dest.Right, m.Sx, m.Dx), ToDevice(Dest.Bottom, m.Sy, m.Dy));
    const TRect area = Rect(ToDevice(0, m.Sx, m.Dx), ToDevice(0, m.Sy, m.Dy),
                            ToDevice(Width, m.Sx, m.Dx), ToDevice(Height, m.Sy, m.Dy));
    if (DevDest.Right <= DevDest.Left || DevDest.Bottom <= DevDest.Top)
        return false;
    Visible = Rect(std::max(DevDest.Left, area.Left), std::max(DevDest.Top, area.Top),
                   std::min(DevDest.Right, area.Right), std::min(DevDest.Bottom, area.Bottom));
    return Visible.Right > Visible.Left && Visible.Bottom > Visible.Top;
}

// Stretches Bitmap into Data for the place, reusing the pixel buffer Data holds when it has
// the size; false when the pixels cannot be had.
bool Stretch(const TBitmap& Bitmap, const TRect& DevDest, const TRect& Visible, bool Halftone,
             TStretchCache::TData& Data) {
    QImage pixels = std::move(Data.Pixels);
    Data = TStretchCache::TData{};
    // A buffer of the right size is reused: a fresh one costs its page faults again.
    if (pixels.width() != Visible.Right - Visible.Left ||
        pixels.height() != Visible.Bottom - Visible.Top)
        pixels = QImage(Visible.Right - Visible.Left, Visible.Bottom - Visible.Top,
                        QImage::Format_RGB32);
    if (pixels.isNull())
        return false;
    if (Halftone)
        StretchHalftone(Bitmap, DevDest, Visible, pixels);
    else
        StretchNearest(Bitmap, DevDest, Visible, pixels);
    Data = TStretchCache::TData{Bitmap.Stamp(), DevDest, Visible, Halftone, std::move(pixels)};
    return true;
}

bool Holds(const TStretchCache::TData& Data, const TBitmap& Bitmap, const TRect& DevDest,
           const TRect& Visible, bool Halftone) {
    return !Data.Pixels.isNull() && Data.Stamp == Bitmap.Stamp() && Data.Dest == DevDest &&
           Data.Visible == Visible && Data.Halftone == Halftone;
}

} // namespace

void StretchAhead(const TBitmap& Bitmap, const TStretchPlace& Place, TStretchCache& Cache) {
    Cache.Clear();
    if (Bitmap.Empty() || Place.Dest.Right <= Place.Dest.Left ||
        Place.Dest.Bottom <= Place.Dest.Top || !(Place.Scale > 0))
        return;
    // As a painter on the control in its window maps the control's pixels.
    const TDeviceMap m{true, Place.Scale, Place.Scale, Place.Left * Place.Scale,
                       Place.Top * Place.Scale};
    TRect devDest;
    TRect vis;
    if (DevicePlace(Place.Dest, Place.Width, Place.Height, m, devDest, vis))
        Stretch(Bitmap, devDest, vis, Place.Halftone && Bitmap.BitsPerPixel() > 8, *Cache.FData);
}

void TCanvas::StretchBlt(const TRect& Dest, const TBitmap& Bitmap, TStretchCache* Ahead) {
    if (Bitmap.Empty() || Dest.Right <= Dest.Left || Dest.Bottom <= Dest.Top)
        return;
    // The rectangle is mapped to the device's own pixels and the bitmap stretched straight
    // into them, so that a screen of 2 (or 1.5) device pixels per pixel shows the picture at
    // its full resolution.
    const TDeviceMap m = DeviceMap(FPainter ? FPainter->deviceTransform() : QTransform());
    TRect devDest;
    TRect vis;
    if (!DevicePlace(Dest, FWidth, FHeight, m, devDest, vis))
        return;
    const bool halftone = ScreenBitsPerPixel() <= 8 && Bitmap.BitsPerPixel() > 8;
    TStretchCache::TData& c = *FCache->FData;
    if (!Holds(c, Bitmap, devDest, vis, halftone)) {
        if (Ahead && Holds(*Ahead->FData, Bitmap, devDest, vis, halftone)) {
            std::swap(c, *Ahead->FData);
            Ahead->Clear();
        } else {
            if (!Stretch(Bitmap, devDest, vis, halftone, c))
                return;
            ++FCache->FBuilds;
        }
    }
    if (FPainter)
        CopyToDevice(*FPainter, vis, c.Pixels);
}

void TCanvas::DrawKept() {
    const TStretchCache::TData& c = *FCache->FData;
    if (FPainter && !c.Pixels.isNull())
        CopyToDevice(*FPainter, c.Visible, c.Pixels);
}
