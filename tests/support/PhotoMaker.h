// SPDX-License-Identifier: MIT
#pragma once
// JPEG files made on the spot for tests and benchmarks, written with libjpeg. Needs no test
// framework, so the benchmarks build it too.

#include <cstdint>
#include <functional>
#include <vector>

// The file's bytes for Width x Height pixels of Components samples each (1: grey, 3: red,
// green, blue) at Quality, baseline or progressive, libjpeg's defaults otherwise (4:2:0 for
// colour). Row(y, samples) fills each row, top to bottom, in order.
std::vector<uint8_t> EncodeJpeg(int Width, int Height, int Components, int Quality,
                                bool Progressive, const std::function<void(int, uint8_t*)>& Row);

enum class TPhotoKind { Photo, Flat };

// Large pictures at quality 90: a photograph-like one (smooth shading with fine grain, so it
// compresses as a camera picture does) or a single colour (which compresses to almost
// nothing). The same arguments give the same bytes.
std::vector<uint8_t> MakePhotoJpeg(int Width, int Height, TPhotoKind Kind = TPhotoKind::Photo,
                                   bool Progressive = false, unsigned Seed = 7);

// The file with its frame header's size replaced (a header promising other dimensions than
// its data holds). Raises std::runtime_error when the file has no frame header.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> Bytes, int Width, int Height);
