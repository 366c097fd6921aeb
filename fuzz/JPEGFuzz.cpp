// SPDX-License-Identifier: MIT
// Loads and decodes arbitrary bytes as a JPEG and draws the result the ways a control can:
// decode settings, screen depth (8-bit screens draw by halftone), canvas size and target
// rectangle (enlarging, shrinking, partly or wholly off the canvas) come from the input's
// last bytes, the file from the rest. Every failure must be one of the layer's exceptions.

#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Mostly near the canvas, now and then anywhere an int reaches.
int Coordinate(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        return in.ConsumeIntegral<int>();
    return in.ConsumeIntegralInRange(-300, 600);
}

void Draw(TCanvas& canvas, const TRect& rect, TJPEGImage& jpeg) {
    try {
        canvas.StretchDraw(rect, jpeg);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small pictures only: this target is after paths, not memory (see fuzz_jpeg_budget).
    static const bool limited = [] {
        SetGraphicMemoryLimit(8u << 20);
        return true;
    }();
    (void)limited;

    FuzzedDataProvider in(data, size);
    const bool eightBitScreen = in.ConsumeBool();
    const auto pixelFormat = in.ConsumeBool() ? jf8Bit : jf24Bit;
    const bool gray = in.ConsumeBool();
    const auto performance = in.ConsumeBool() ? jpBestSpeed : jpBestQuality;
    const bool progressiveDisplay = in.ConsumeBool();
    const bool smoothing = in.ConsumeBool();
    const auto scale = static_cast<TJPEGScale>(in.ConsumeIntegralInRange(0, 3));
    const int canvasWidth = in.ConsumeIntegralInRange(1, 160);
    const int canvasHeight = in.ConsumeIntegralInRange(1, 160);
    const int left = Coordinate(in), top = Coordinate(in);
    const int right = Coordinate(in), bottom = Coordinate(in);
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();

    SetScreenBitsPerPixel(eightBitScreen ? 8 : 32);
    TMemoryStream stream(bytes);
    TJPEGImage loaded;
    try {
        loaded.LoadFromStream(stream);
    } catch (const Exception&) {
    }
    volatile int sink = loaded.Width() + loaded.Height();

    // What a picture control does with the loaded graphic: a copy of its own, with the
    // control's settings.
    TJPEGImage shown;
    shown.Assign(loaded);
    shown.SetPixelFormat(pixelFormat);
    shown.SetScale(scale);
    shown.SetGrayScale(gray);
    shown.SetPerformance(performance);
    shown.SetProgressiveDisplay(progressiveDisplay);
    shown.SetSmoothing(smoothing);
    sink = sink + shown.Width() + shown.Height();
    TCanvas canvas(nullptr, canvasWidth, canvasHeight);
    Draw(canvas, Rect(left, top, right, bottom), shown);
    sink = sink + shown.Width() + shown.Height();

    // A copy of a decoded graphic takes its bitmap; drawn at its own size and fitted.
    TJPEGImage copy;
    copy.Assign(shown);
    try {
        canvas.Draw(left, top, copy);
    } catch (const Exception&) {
    }
    Draw(canvas, Rect(0, 0, canvasWidth, canvasHeight), copy);
    (void)sink;
    SetScreenBitsPerPixel(0);
    return 0;
}
