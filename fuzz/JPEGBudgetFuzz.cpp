// SPDX-License-Identifier: MIT
// The viewer's own path over arbitrary bytes with the real graphics memory limit: load,
// size from the header, a copy for the picture control, decode with the viewer's settings and
// a fitted draw. Run with -rss_limit_mb=1024 -timeout=5, so that a file costing a gigabyte or
// seconds is a finding.

#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TJPEGImage loaded;
    try {
        loaded.LoadFromStream(stream);
    } catch (const Exception&) {
    }
    const int width = loaded.Width(), height = loaded.Height();
    TJPEGImage shown;
    shown.Assign(loaded);
    TCanvas canvas(nullptr, 200, 150);
    try {
        canvas.StretchDraw(Rect(0, 0, width > height ? 200 : 100, 150), shown);
    } catch (const Exception&) {
    }
    return 0;
}
