// SPDX-License-Identifier: MIT
#include "jpegview/JPEGImage.h"

#include "jpegview/JPEGGlue.h"
#include "jpegview/JPEGPrefetch.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

uint64_t Decodes = 0;

// A file is read in pieces of this size (bytes), the end-of-image marker looked for in each.
constexpr size_t ReadChunk = size_t{1} << 20;

TJPEGDefaults ScreenDefaults() {
    TJPEGDefaults d;
    if (ScreenBitsPerPixel() <= 8)
        d.PixelFormat = jf8Bit;
    return d;
}

TJPEGDefaults& DefaultsSlot() {
    static TJPEGDefaults defaults = ScreenDefaults();
    return defaults;
}

[[noreturn]] void RaiseFault(const TJPEGOutcome& out) {
    switch (out.Fault) {
    case TJPEGFault::TooManyScans:
        throw EJPEG("JPEG image has too many scans");
    case TJPEGFault::TooLarge:
        throw EJPEG("JPEG image too large (" + std::to_string(out.OutputWidth) + " x " +
                    std::to_string(out.OutputHeight) + " pixels)");
    case TJPEGFault::Incomplete:
        throw EJPEG("JPEG file incomplete (" + std::to_string(out.OutputWidth) + " x " +
                    std::to_string(out.OutputHeight) + " pixels)");
    case TJPEGFault::OutOfMemory:
        throw EOutOfMemory();
    default:
        throw EJPEG("JPEG error #" + std::to_string(out.Code));
    }
}

} // namespace

bool ReadJPEGBytes(TStream& Stream, TJPEGData& Data, const std::atomic<bool>* Cancel) {
    size_t at = JPEGSignatureBytes;
    while (Data.Size < Data.FileSize) {
        if (Cancel && Cancel->load(std::memory_order_relaxed))
            return false;
        const size_t n = std::min(ReadChunk, Data.FileSize - Data.Size);
        Stream.ReadBuffer(Data.Bytes.get() + Data.Size, int64_t(n));
        Data.Size += n;
        if (JPEGFindEnd(Data.Bytes.get(), Data.Size, at)) {
            Data.Size = at + 2;
            break;
        }
    }
    // Much left unread after the end-of-image marker: the block is made to fit.
    if (Data.Size + ReadChunk < Data.FileSize) {
        std::unique_ptr<uint8_t[]> fit(new (std::nothrow) uint8_t[Data.Size + 1]);
        if (fit) {
            std::memcpy(fit.get(), Data.Bytes.get(), Data.Size);
            Data.Bytes = std::move(fit);
        }
    }
    return true;
}

TJPEGDefaults& JPEGDefaults() {
    return DefaultsSlot();
}

void ResetJPEGDefaults() {
    DefaultsSlot() = ScreenDefaults();
}

uint64_t TJPEGImage::DecodeCount() {
    return Decodes;
}

TJPEGImage::TJPEGImage() {
    const TJPEGDefaults& d = JPEGDefaults();
    FGrayScale = d.GrayScale;
    FPixelFormat = d.PixelFormat;
    FPerformance = d.Performance;
    FProgressiveDisplay = d.ProgressiveDisplay;
    FScale = d.Scale;
    FSmoothing = d.Smoothing;
}

TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const {
    if (FBitmap)
        return FBitmap->Width();
    const int n = static_cast<int>(FScale);
    return static_cast<int>((int64_t(FWidth) + (1 << n) - 1) >> n);
}

int TJPEGImage::Height() const {
    if (FBitmap)
        return FBitmap->Height();
    const int n = static_cast<int>(FScale);
    return static_cast<int>((int64_t(FHeight) + (1 << n) - 1) >> n);
}

bool TJPEGImage::Empty() const {
    return !FData;
}

const TPalette* TJPEGImage::Palette() const {
    return FBitmap ? FBitmap->Palette() : nullptr;
}

std::unique_ptr<TGraphic> TJPEGImage::NewInstance() const {
    return std::make_unique<TJPEGImage>();
}

void TJPEGImage::Assign(const TGraphic& Source) {
    const auto* src = dynamic_cast<const TJPEGImage*>(&Source);
    if (!src) {
        TGraphic::Assign(Source);
        return;
    }
    if (src == this)
        return;
    FreeBitmap();
    FData = src->FData;
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    FGrayEncoding = src->FGrayEncoding;
    FProgressiveEncoding = src->FProgressiveEncoding;
    if (src->FBitmap) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*src->FBitmap);
        FBitmap = std::move(copy);
    }
    Changed(this);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
    const int64_t size = Stream.Size();
    if (size < 0)
        throw EOutOfMemory();
    // The previous picture goes before the read, so a failed read leaves an empty one.
    FreeBitmap();
    FData.reset();
    FWidth = FHeight = 0;
    FGrayEncoding = FProgressiveEncoding = false;
    // The first bytes alone first: a file that is not a JPEG is refused without reading the
    // rest, and only those bytes stay held.
    auto head = std::make_shared<TJPEGData>();
    head->Size = std::min(size_t(size), JPEGSignatureBytes);
    head->FileSize = size_t(size);
    head->Bytes.reset(new uint8_t[head->Size + 1]);
    FData = head;
    Stream.ReadBuffer(head->Bytes.get(), int64_t(head->Size));
    const TJPEGOutcome signature = CheckJPEGSignature(head->Bytes.get(), head->Size);
    if (signature.Fault != TJPEGFault::None)
        RaiseFault(signature);
    // Then its size: a file no picture could need is not read.
    if (uint64_t(size) > MaxJPEGFileBytes || uint64_t(size) > GraphicMemoryLimit())
        throw EJPEG("JPEG file too large (" + std::to_string(size) + " bytes)");
    if (size_t(size) > head->Size) {
        auto data = std::make_shared<TJPEGData>();
        data->Bytes.reset(new (std::nothrow) uint8_t[size_t(size) + 1]);
        if (!data->Bytes)
            throw EOutOfMemory();
        data->Size = head->Size;
        data->FileSize = size_t(size);
        std::memcpy(data->Bytes.get(), head->Bytes.get(), head->Size);
        FData = data;
        try {
            ReadJPEGBytes(Stream, *data);
        } catch (...) {
            data->Size = data->FileSize; // the unfinished block, at the file's size
            throw;
        }
    }
    if (size > 0) {
        TJPEGHeader header;
        const TJPEGOutcome out = ReadJPEGHeader(FData->Bytes.get(), FData->Size, header);
        if (out.Fault != TJPEGFault::None)
            RaiseFault(out);
        FWidth = header.Width;
        FHeight = header.Height;
        FGrayEncoding = header.GrayScale;
        FProgressiveEncoding = header.Progressive;
    }
    Changed(this);
}

void TJPEGImage::OptionChanged(bool PaletteToo) {
    if (PaletteToo)
        FPaletteModified = true;
    Changed(this);
}

void TJPEGImage::SetGrayScale(bool Value) {
    if (Value == FGrayScale)
        return;
    FreeBitmap();
    FGrayScale = Value;
    OptionChanged(true);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
    if (Value == FPixelFormat)
        return;
    FreeBitmap();
    FPixelFormat = Value;
    OptionChanged(true);
}

void TJPEGImage::SetPerformance(TJPEGPerformance Value) {
    if (Value == FPerformance)
        return;
    FreeBitmap();
    FPerformance = Value;
    OptionChanged(true);
}

void TJPEGImage::SetScale(TJPEGScale Value) {
    if (Value == FScale)
        return;
    FreeBitmap();
    FScale = Value;
    OptionChanged(false);
}

void TJPEGImage::SetSmoothing(bool Value) {
    if (Value == FSmoothing)
        return;
    FreeBitmap();
    FSmoothing = Value;
    OptionChanged(false);
}

TJPEGDecodeOptions TJPEGImage::DecodeOptions() const {
    TJPEGDecodeOptions options;
    options.GrayScale = FGrayScale;
    options.EightBit = FPixelFormat == jf8Bit;
    options.BestSpeed = FPerformance == jpBestSpeed;
    options.ScaleShift = static_cast<int>(FScale);
    options.Smoothing = FSmoothing;
    options.ProgressiveDisplay = FProgressiveDisplay;
    return options;
}

void TJPEGImage::DIBNeeded() {
    if (!FBitmap)
        Decode();
    JPEGPrefetcher().Release();
}

void TJPEGImage::Decode() {
    // The bitmap stays whatever happens, so a failed decode is neither repeated nor reported
    // again; what it holds is drawn.
    FBitmap = std::make_unique<TBitmap>();
    ++Decodes;
    const TJPEGDecodeOptions options = DecodeOptions();
    const uint8_t* bytes = FData ? FData->Bytes.get() : nullptr;
    const size_t size = FData ? FData->Size : 0;
    const size_t fileSize = FData ? FData->FileSize : 0;
    // A picture decoded ahead from the same bytes with the same options is taken as it is,
    // its fault included; otherwise the decode happens here.
    TJPEGOutcome out;
    if (std::unique_ptr<TBitmap> prepared =
            JPEGPrefetcher().Take(bytes, size, fileSize, options, out))
        FBitmap = std::move(prepared);
    else
        out = DecodeJPEG(bytes, size, options, *FBitmap);
    if (out.PaletteSet)
        FPaletteModified = true;
    if (out.Sized && FPaletteModified)
        Changed(this);
    if (out.Fault != TJPEGFault::None) {
        JPEGPrefetcher().Release();
        RaiseFault(out);
    }
}

void TJPEGImage::Draw(TCanvas& Canvas, const TRect& Rect) {
    if (!FBitmap)
        Decode();
    Canvas.StretchBlt(Rect, *FBitmap);
    // The picture is drawn: the worker may start on the next one.
    JPEGPrefetcher().Release();
}
