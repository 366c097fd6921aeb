#pragma once
// The libjpeg glue: reads a header and decodes compressed bytes held in memory into a
// bitmap. libjpeg's error exit jumps back into this glue, which cleans up and reports the
// fault in its result; no C++ exception ever passes through libjpeg.

#include "platform/graphics/Bitmap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Limits on a file's scans. Real progressive files have about ten, together some five passes
// over the image's blocks; a crafted one can have thousands, each costing up to a pass.
constexpr int MaxJPEGScans = 500;
constexpr int MaxJPEGScanPasses = 20;
// Progressive display shows at most this many intermediate passes, so that a file of many
// scans costs seconds, not minutes.
constexpr int MaxJPEGPreviewPasses = 32;

struct TJPEGHeader {
    int Width = 0;
    int Height = 0;
    bool GrayScale = false;
    bool Progressive = false;
};

struct TJPEGDecodeOptions {
    bool GrayScale = false;
    bool EightBit = false;  // quantize to a palette of 236 colours
    bool BestSpeed = false; // fast IDCT, one-pass ordered dither
    int ScaleShift = 0;     // output scaled by 1 / 2^ScaleShift
    bool Smoothing = true;
    bool ProgressiveDisplay = false;
    bool operator==(const TJPEGDecodeOptions&) const = default;
};

enum class TJPEGFault { None, Library, TooManyScans, TooLarge, OutOfMemory, Cancelled };

struct TJPEGOutcome {
    TJPEGFault Fault = TJPEGFault::None;
    int Code = 0; // libjpeg's message code, for a library fault
    // Output size in pixels, as far as it was worked out.
    int OutputWidth = 0;
    int OutputHeight = 0;
    bool Sized = false;      // the bitmap was sized for the output
    bool PaletteSet = false; // the bitmap took libjpeg's colour map
};

TJPEGOutcome ReadJPEGHeader(const uint8_t* Data, size_t Size, TJPEGHeader& Header);

// Decodes into Bitmap, which is made 24-bit blue-green-red, or 8-bit with libjpeg's colour
// map as palette when quantized. On a fault the rows decoded so far stay in the bitmap.
// Raising Cancel (from another thread) ends the decode before its next row with Cancelled.
TJPEGOutcome DecodeJPEG(const uint8_t* Data, size_t Size, const TJPEGDecodeOptions& Options,
                        TBitmap& Bitmap, const std::atomic<bool>* Cancel = nullptr);
