// SPDX-License-Identifier: MIT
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

// Decompression bombs. Every block of every component costs at least one bit of data in a
// complete Huffman-coded file (a code is at least one bit long, and each block carries one
// DC code in a sequential or the first progressive scan). A picture with more blocks than
// eight times the bytes after its header is promising pixels its data cannot carry; it is
// refused before anything is allocated, unless it has no more than MaxJPEGFreeBlocks blocks:
// up to that floor (a 5.6-megapixel 4:2:0 or 2.8-megapixel 4:4:4 picture, under 40 MB and a
// fraction of a second to decode) a file cut anywhere still shows as far as its data goes.
// Above it a photograph cut to about a hundredth of its bytes still shows; only a picture
// coded arithmetically and almost flat can be complete and still fall below the bound.
constexpr uint64_t MaxJPEGFreeBlocks = uint64_t{1} << 17;
// How many bytes at the start of a file show whether it can be a JPEG (the start-of-image
// marker).
constexpr size_t JPEGSignatureBytes = 2;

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

// A library fault with libjpeg's own "not a JPEG file" code unless the first bytes (at most
// JPEGSignatureBytes of them) are the start-of-image marker. Size 0 passes.
TJPEGOutcome CheckJPEGSignature(const uint8_t* Data, size_t Size);

// True when a picture of Blocks blocks, needing NeededBytes to decode, is carried by
// DataBytes of data after its header (the rule above) and fits the graphics memory limit.
bool JPEGSizeAllowed(uint64_t Blocks, uint64_t NeededBytes, uint64_t DataBytes);

TJPEGOutcome ReadJPEGHeader(const uint8_t* Data, size_t Size, TJPEGHeader& Header);

// Decodes into Bitmap, which is made 24-bit blue-green-red, or 8-bit with libjpeg's colour
// map as palette when quantized. On a fault the rows decoded so far stay in the bitmap.
// Raising Cancel (from another thread) ends the decode before its next row with Cancelled.
TJPEGOutcome DecodeJPEG(const uint8_t* Data, size_t Size, const TJPEGDecodeOptions& Options,
                        TBitmap& Bitmap, const std::atomic<bool>* Cancel = nullptr);
