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
// eight times its data (the bytes after its header and before its end-of-image marker) is
// promising pixels its data cannot carry; it is refused before anything is allocated, unless
// it has no more than MaxJPEGFreeBlocks blocks: up to that floor (a 5.6-megapixel 4:2:0 or
// 2.8-megapixel 4:4:4 picture, under 40 MB and a fraction of a second to decode) a file cut
// anywhere still shows as far as its data goes. Above it a photograph cut to about a
// hundredth of its bytes still shows.
constexpr uint64_t MaxJPEGFreeBlocks = uint64_t{1} << 17;
// Arithmetic coding spends nothing on a run of likely decisions: a flat picture of any size
// is a complete file of a hundred-odd bytes, and a header followed by its end-of-image marker
// is such a picture. No count of bytes tells one from a bomb, so a complete arithmetic-coded
// file (its end-of-image marker is there) is bounded by its size alone; one cut short is
// judged by the rule above.
//
// Whatever its data, no picture may need more than this as a full-size true-colour bitmap
// (a 16384 x 16384 picture needs 768 MiB; about 358 megapixels fit). Decoding time follows
// the pixels, at full size whatever the output scale, and a gray picture dithered to its
// palette costs more time per pixel than a colour one, so every picture is counted at three
// bytes a pixel.
constexpr uint64_t MaxJPEGBitmapBytes = uint64_t{1} << 30;
// The same gigabyte bounds what one decode may hold: the bitmap in its output format together
// with libjpeg's whole-image buffers (the coefficients of a file of several scans, the samples
// of a two-pass colour quantization). Lower when the graphics memory limit is.
uint64_t JPEGDecodeBound();
// A file is held in memory, up to its end-of-image marker, for as long as its picture is
// loaded, beside that picture's bitmap; its bytes are bounded like the bitmap. The largest
// picture admitted (about 358 megapixels) is 1 GiB as three bytes a pixel; a file holding more
// than that spends more than 24 bits a pixel on the largest picture there can be, which
// photographs do not come near (quality 95 takes some 2 to 4 bits a pixel). A bigger file is
// refused after its first bytes, before it is read.
constexpr uint64_t MaxJPEGFileBytes = MaxJPEGBitmapBytes;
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

// TooLarge: past the memory bounds. Incomplete: the data cannot carry the picture its header
// promises (a file cut short, or one made to cost memory).
enum class TJPEGFault { None, Library, TooManyScans, TooLarge, Incomplete, OutOfMemory, Cancelled };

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

// What a picture costs and what its file holds, as the size guard sees them.
struct TJPEGCost {
    uint64_t Blocks = 0;       // blocks of all components
    uint64_t BitmapBytes = 0;  // the picture at full size as a true-colour bitmap
    uint64_t NeededBytes = 0;  // what the decode allocates: bitmap and whole-image buffers
    uint64_t DataBytes = 0;    // after the header, before the end-of-image marker
    bool Arithmetic = false;   // arithmetic-coded
    bool Complete = false;     // the end-of-image marker follows the data
};

// None when the picture passes the rules above: TooLarge past the bitmap bound or Bound,
// else Incomplete when its data cannot carry its blocks.
TJPEGFault JPEGSizeFault(const TJPEGCost& Cost, uint64_t Bound);

// Where a file's picture data ends: the offset of its end-of-image marker, found by walking
// the data and marker segments from From (the end of the header), or Size when the file
// ends first. Complete tells which.
size_t JPEGDataEnd(const uint8_t* Data, size_t Size, size_t From, bool& Complete);
// The same walk over a file that arrives in pieces: At (2 after the start-of-image marker)
// moves on through the Size bytes there are so far; true once it stands on the end-of-image
// marker. libjpeg takes every segment at the length the walk does, or stops with an error
// where it would not, and reads nothing after that marker: the bytes after it never change
// a decode and need not be read.
bool JPEGFindEnd(const uint8_t* Data, size_t Size, size_t& At);

TJPEGOutcome ReadJPEGHeader(const uint8_t* Data, size_t Size, TJPEGHeader& Header);

// Decodes into Bitmap, which is made 24-bit blue-green-red, or 8-bit with libjpeg's colour
// map as palette when quantized. On a fault the rows decoded so far stay in the bitmap.
// Raising Cancel (from another thread) ends the decode before its next row with Cancelled.
// Bound: what the bitmap and libjpeg's buffers may take together, when lower than
// JPEGDecodeBound(); past it the outcome is TooLarge.
TJPEGOutcome DecodeJPEG(const uint8_t* Data, size_t Size, const TJPEGDecodeOptions& Options,
                        TBitmap& Bitmap, const std::atomic<bool>* Cancel = nullptr,
                        uint64_t Bound = 0);
