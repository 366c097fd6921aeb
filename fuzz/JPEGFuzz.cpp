// Loads and decodes arbitrary bytes as a JPEG, under several decode settings, and draws the
// result. Every failure must be one of the layer's exceptions.

#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <cstdint>
#include <vector>

namespace {

void Decode(TJPEGImage& jpeg, int width, int height) {
    try {
        jpeg.DIBNeeded();
    } catch (const Exception&) {
    }
    TCanvas canvas(nullptr, width, height);
    canvas.StretchDraw(Rect(0, 0, width, height), jpeg);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small pictures only: a big header would only measure the machine.
    static const bool limited = [] {
        SetGraphicMemoryLimit(8u << 20);
        return true;
    }();
    (void)limited;

    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TJPEGImage loaded;
    try {
        loaded.LoadFromStream(stream);
    } catch (const Exception&) {
    }
    TJPEGImage shown;
    shown.Assign(loaded);
    Decode(shown, 37, 23);

    // The same bytes with the other settings, chosen by the last byte.
    const uint8_t pick = size ? data[size - 1] : 0;
    TJPEGImage other;
    other.Assign(loaded);
    other.SetPixelFormat(pick & 1 ? jf8Bit : jf24Bit);
    other.SetGrayScale(pick & 2);
    other.SetPerformance(pick & 4 ? jpBestSpeed : jpBestQuality);
    other.SetProgressiveDisplay(pick & 8);
    other.SetSmoothing(pick & 16);
    other.SetScale(static_cast<TJPEGScale>((pick >> 5) & 3));
    Decode(other, 5, 70);
    return 0;
}
