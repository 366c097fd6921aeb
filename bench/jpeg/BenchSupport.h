// SPDX-License-Identifier: MIT
#pragma once
// What the JPEG benchmarks share: synthetic photographs written with libjpeg, the bare
// libjpeg decode they are measured against, and the process's memory figures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes a width x height JPEG of photograph-like content (smooth shapes, fine noise),
// 4:2:0 at quality 90, progressive if asked, and returns its path: in a folder of this run
// under /tmp, removed when the program ends; asked again, the same file is reused.
std::string MakePhoto(int width, int height, bool progressive, unsigned seed);

// Reads the file and decodes it with libjpeg alone into a 24-bit blue-green-red buffer,
// as many rows per call as libjpeg likes. Returns a checksum of the pixels. With InBitmap the
// pixels go to storage got the way the program's bitmaps get theirs (huge pages for large
// pictures), which shows how much of the program's lead over the plain decode that is.
uint64_t BareDecode(const std::string& path, bool InBitmap = false);
// The same decode into a buffer of a few rows, used again for each of them, as djpeg does
// when it writes to /dev/null: no memory for the whole picture, so none of its page faults.
uint64_t BareDecodeRows(const std::string& path);

// Resident memory now and the peak since the last ResetPeak, in bytes.
int64_t ResidentBytes();
int64_t PeakResidentBytes();
void ResetPeak();

double NowMs();
