#pragma once
// Large JPEG files made on the spot for tests and benchmarks, written with libjpeg at quality
// 90, 4:2:0: a photograph-like picture (smooth shading with fine grain, so it compresses as a
// camera picture does) or a single colour (which compresses to almost nothing). Needs no test
// framework, so the benchmarks build it too.

#include <cstdint>
#include <vector>

enum class TPhotoKind { Photo, Flat };

// The file's bytes; the same arguments give the same bytes.
std::vector<uint8_t> MakePhotoJpeg(int Width, int Height, TPhotoKind Kind = TPhotoKind::Photo,
                                   bool Progressive = false, unsigned Seed = 7);

// The file with its frame header's size replaced (a header promising other dimensions than
// its data holds). Raises std::runtime_error when the file has no frame header.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> Bytes, int Width, int Height);
