// SPDX-License-Identifier: MIT
#pragma once
// The surface a control paints on.

#include "platform/rtl/Types.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <memory>

class QPainter;
class TBitmap;
class TGraphic;
struct TStretchPlace;

// The pixels a control last drew a bitmap with, already scaled to where they went, so that
// a repaint copies them 1:1 instead of scaling the bitmap again.
class TStretchCache {
  public:
    TStretchCache();
    ~TStretchCache();
    TStretchCache(const TStretchCache&) = delete;
    TStretchCache& operator=(const TStretchCache&) = delete;
    void Clear();
    bool Empty() const;
    // How many times the pixels were scaled afresh (tests and benchmarks look at it).
    int Builds() const { return FBuilds; }
    struct TData; // the canvas's own

  private:
    friend class TCanvas;
    friend void StretchAhead(const TBitmap&, const TStretchPlace&, TStretchCache&);
    std::unique_ptr<TData> FData;
    int FBuilds = 0;
};

// Where a control will draw a bitmap stretched onto Dest (in the control's pixels): the
// control's size, its top-left corner in its window, the window's device pixels per pixel,
// and whether the screen has 8 or fewer bits per pixel (ScreenBitsPerPixel).
struct TStretchPlace {
    TRect Dest;
    int Width = 0;
    int Height = 0;
    int Left = 0;
    int Top = 0;
    double Scale = 1.0;
    bool Halftone = false;
};

// Stretches a bitmap ahead of its draw, on any thread, into Cache: what the canvas of a
// control at Place would stretch for StretchBlt(Place.Dest, Bitmap). Handed to that draw
// (StretchBlt's Ahead), it is copied as it is, when the bitmap, the place and the screen are
// the ones it was made for; otherwise the draw stretches afresh.
void StretchAhead(const TBitmap& Bitmap, const TStretchPlace& Place, TStretchCache& Cache);

class TCanvas : public TObject {
  public:
    // Layer internal: a canvas over a painter whose device shows Width x Height pixels of
    // the control. Cache, when given, keeps the stretched pixels between paints.
    TCanvas(QPainter* Painter, int Width, int Height, TStretchCache* Cache = nullptr);
    ~TCanvas() override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TRect ClipRect() const { return Rect(0, 0, FWidth, FHeight); }

    // Has the graphic draw itself scaled into Rect.
    void StretchDraw(const TRect& Rect, TGraphic& Graphic);
    // Draws the graphic at its own size with its top-left corner at (X, Y).
    void Draw(int X, int Y, TGraphic& Graphic);
    // Copies the whole bitmap onto Rect, rows and columns dropped or repeated (nearest
    // neighbour, pixels unchanged). On a screen of 8 or fewer bits per pixel a bitmap of
    // more bits is averaged instead (halftone). Parts outside the canvas are clipped.
    // Ahead: the bitmap stretched ahead (StretchAhead), taken into this canvas's cache when
    // it is what the draw needs; it is left empty then.
    void StretchBlt(const TRect& Rect, const TBitmap& Bitmap, TStretchCache* Ahead = nullptr);
    // Draws the pixels last stretched onto this control where they went, if it keeps any:
    // what the control showed last.
    void DrawKept();

  private:
    QPainter* FPainter = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    TStretchCache* FCache = nullptr;
    std::unique_ptr<TStretchCache> FOwnCache;
};
