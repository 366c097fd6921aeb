// SPDX-License-Identifier: MIT
#pragma once
// A device-independent bitmap: 24 bits per pixel (blue, green, red) or 8 bits with a palette.
// Rows start on 4-byte boundaries and lie bottom-up in memory; row 0 is the picture's top row.

#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <memory>
#include <thread>

class TStretchCache;

enum class TPixelFormat { pf8bit, pf24bit };

// Frees a bitmap's pixel storage however it was obtained (small pictures from the heap, large
// ones mapped straight from the system: Mapped bytes).
struct TPixelsFree {
    size_t Mapped = 0;
    void operator()(uint8_t* Bits) const;
};

class TBitmap : public TGraphic {
  public:
    TBitmap();
    ~TBitmap() override;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    void Draw(TCanvas& Canvas, const TRect& Rect) override;
    std::unique_ptr<TGraphic> NewInstance() const override;
    void Assign(const TGraphic& Source) override;
    const char* ClassName() const override { return "TBitmap"; }

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    int BitsPerPixel() const { return FPixelFormat == TPixelFormat::pf8bit ? 8 : 24; }
    // Makes the bitmap Width x Height pixels of the given format, all white. Raises
    // EOutOfMemory when the pixels would pass the graphics memory limit or cannot be had.
    void SetSize(TPixelFormat Format, int Width, int Height);
    // The same without raising: false leaves the bitmap empty. With White false the pixels
    // are left for the caller, who writes every row or whitens the rest (a decoder, which
    // would otherwise pay for writing each pixel twice).
    bool TrySetSize(TPixelFormat Format, int Width, int Height, bool White = true);
    // Makes rows From to To - 1 white.
    void WhitenRows(int From, int To);

    // Row Y from the top. The writable form marks the pixels as changed.
    uint8_t* ScanLine(int Y);
    const uint8_t* ScanLine(int Y) const;
    // Distance in bytes from one row to the next one down the picture (negative: bottom-up).
    ptrdiff_t RowStep() const { return -static_cast<ptrdiff_t>(FRowBytes); }
    size_t RowBytes() const { return FRowBytes; }

    // 8-bit bitmaps: the colours of the indices (an index past the palette shows white).
    const TPalette* Palette() const override;
    void SetPalette(const TPalette& Colors);

    // Changes whenever the pixels or the palette may have changed; unique among bitmaps, so
    // a cache of drawn pixels can tell whether it is still good.
    uint64_t Stamp() const { return FStamp; }
    void MarkChanged();

    // The pixels stretched ahead for where the bitmap will be drawn (StretchAhead), kept with
    // it until drawn, or until the pixels change; nullptr for none.
    void SetStretchedAhead(std::unique_ptr<TStretchCache> Ahead);
    TStretchCache* StretchedAhead() { return FAhead.get(); }

    // Bytes per row for a width and format (4-byte aligned).
    static size_t RowBytesFor(TPixelFormat Format, int Width);

  private:
    static std::unique_ptr<uint8_t[], TPixelsFree> AllocatePixels(uint64_t Bytes);

    TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
    int FWidth = 0;
    int FHeight = 0;
    size_t FRowBytes = 0;
    std::unique_ptr<uint8_t[], TPixelsFree> FBits;
    TPalette FPalette;
    std::unique_ptr<TStretchCache> FAhead;
    friend class TPixelsPrefault;
    uint64_t FStamp = 0;
};

// While a large bitmap's rows are written (a decode, top row first), its pixel storage is
// faulted in on a thread of its own, ahead of the writing: the system's page faults and the
// zeroing of fresh pages run beside the decode, on another core, instead of inside it. Does
// nothing for a bitmap on the heap. Stops, and waits for its thread, when destroyed; the
// bitmap must keep its storage until then.
class TPixelsPrefault {
  public:
    explicit TPixelsPrefault(TBitmap& Bitmap);
    ~TPixelsPrefault();
    TPixelsPrefault(const TPixelsPrefault&) = delete;
    TPixelsPrefault& operator=(const TPixelsPrefault&) = delete;

  private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Freed pixel storage of a large bitmap is kept for the next bitmap of about its size (one
// spare, of 256 MiB at most, and only while fewer than two such bitmaps are in use). Gives it
// back now.
void ReleaseSparePixels();
// The spare's size in bytes; 0 for none.
uint64_t SparePixelBytes();
// Whether the pixels of large bitmaps are mapped from the system (and kept as the spare); not
// under AddressSanitizer, where every bitmap stays on the heap so that overruns are caught.
bool LargePixelsMapped();

// The most memory one graphic may take for its pixels (and the JPEG decoder for its work),
// in bytes: a quarter of the machine's physical memory unless set otherwise (0 restores it).
uint64_t GraphicMemoryLimit();
void SetGraphicMemoryLimit(uint64_t Bytes);
