// SPDX-License-Identifier: MIT
#include "jpegview/JPEGImage.h"

#include "jpegview/JPEGGlue.h"
#include "jpegview/JPEGPrefetch.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PaintWait.h"
#include "platform/graphics/Streams.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A decode for a draw, shared by the drawing thread and the thread that decodes.
struct TJPEGDrawDecode {
    std::shared_ptr<const TJPEGData> Data;
    TJPEGDecodeOptions Options;
    std::unique_ptr<TBitmap> Bitmap;
    TJPEGOutcome Outcome;
    std::atomic<bool> Cancel{false};
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;      // under Lock
    bool Abandoned = false; // no draw will take it: written under Lock, by the drawing thread
    // The decode took the worker's picture (or looked for it): the worker waits for a Release
    // that this decode owes, from whichever side ends it.
    bool OwesRelease = false;
    bool AskWorker = true;
    std::function<void()> Hook; // tests: runs before the decode here

    // Takes the worker's picture when it is this one, else decodes; on the decoding thread.
    void Run() noexcept {
        try {
            RunOrThrow();
        } catch (...) {
            Outcome = TJPEGOutcome{};
            Outcome.Fault = TJPEGFault::OutOfMemory;
        }
    }

  private:
    void RunOrThrow() {
        Bitmap = std::make_unique<TBitmap>();
        if (Cancel.load()) {
            Outcome.Fault = TJPEGFault::Cancelled;
            return;
        }
        const uint8_t* bytes = Data ? Data->Bytes.get() : nullptr;
        const size_t size = Data ? Data->Size : 0;
        const size_t fileSize = Data ? Data->FileSize : 0;
        if (AskWorker) {
            OwesRelease = true;
            if (std::unique_ptr<TBitmap> prepared =
                    JPEGPrefetcher().Take(bytes, size, fileSize, Options, Outcome)) {
                Bitmap = std::move(prepared);
                return;
            }
        }
        if (Hook)
            Hook();
        Outcome = DecodeJPEG(bytes, size, Options, *Bitmap, &Cancel);
    }
};

namespace {

uint64_t Decodes = 0;
int Patience = 150; // ms
// How often the drawing thread looks whether a decode behind it is done (ms).
constexpr int PollMs = 10;
std::function<void()>& DecodeHook() {
    static std::function<void()> hook;
    return hook;
}

// The threads of the decodes that a draw started: each ends by itself; finished ones are
// joined as the next one starts, the rest when the viewer goes, or at the latest when the
// process ends (a thread still running then is stopped and waited for).
struct TDecodeThread {
    std::shared_ptr<TJPEGDrawDecode> Decode;
    std::thread Thread;

    TDecodeThread(std::shared_ptr<TJPEGDrawDecode> D, std::thread T)
        : Decode(std::move(D)), Thread(std::move(T)) {}
    TDecodeThread(TDecodeThread&&) = default;
    TDecodeThread& operator=(TDecodeThread&&) = default;
    TDecodeThread(const TDecodeThread&) = delete;
    TDecodeThread& operator=(const TDecodeThread&) = delete;
    ~TDecodeThread() {
        if (Thread.joinable()) {
            Decode->Cancel.store(true);
            Thread.join();
        }
    }
};

std::mutex ThreadsLock;
std::vector<TDecodeThread>& DecodeThreads() {
    static std::vector<TDecodeThread> threads;
    return threads;
}

bool Finished(TJPEGDrawDecode& d) {
    std::lock_guard lock(d.Lock);
    return d.Done;
}

void JoinFinishedLocked(std::vector<TDecodeThread>& threads) {
    for (auto it = threads.begin(); it != threads.end();)
        if (Finished(*it->Decode)) {
            it->Thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
}

// The decoding thread: decodes, and gives the worker the Release owed when no draw takes the
// result. The drawing thread looks for the result itself (it polls): this thread touches no
// part of the event loop.
void DecodeBehind(const std::shared_ptr<TJPEGDrawDecode>& d) {
    d->Run();
    bool release = false;
    {
        std::lock_guard lock(d->Lock);
        d->Done = true;
        release = d->Abandoned && d->OwesRelease;
    }
    d->Finished.notify_all();
    if (release)
        JPEGPrefetcher().Release();
}

// Ends a decode that no draw will take: it stops before its next row, and the Release it owes
// the worker is given by whichever side comes last.
void Abandon(const std::shared_ptr<TJPEGDrawDecode>& d) {
    bool release = false;
    {
        std::lock_guard lock(d->Lock);
        d->Abandoned = true;
        d->Cancel.store(true);
        release = d->Done && d->OwesRelease;
    }
    if (release)
        JPEGPrefetcher().Release();
}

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

TJPEGImage::~TJPEGImage() {
    FreeBitmap();
}

void TJPEGImage::SetDrawPatience(int Ms) {
    Patience = Ms;
}

int TJPEGImage::DrawPatience() {
    return Patience;
}

void TJPEGImage::SetDrawDecodeHook(std::function<void()> Hook) {
    DecodeHook() = std::move(Hook);
}

void TJPEGImage::FreeBitmap() {
    FBitmap.reset();
    FWithoutWorker = nullptr;
    FLateFault = TJPEGOutcome{};
    if (FDecode) {
        Abandon(FDecode);
        FDecode.reset();
    }
    FHold.reset();
}

void StopJPEGDrawDecodes() {
    std::vector<TDecodeThread> threads;
    {
        std::lock_guard lock(ThreadsLock);
        threads.swap(DecodeThreads());
    }
    for (auto& t : threads)
        t.Decode->Cancel.store(true);
    // A decode waiting for the worker to finish the same picture waits no longer than the
    // worker's next row.
    if (!threads.empty())
        JPEGPrefetcher().Drop();
    for (auto& t : threads)
        t.Thread.join();
}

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

void TJPEGImage::LoadFromFile(const std::string& FileName) {
    std::shared_ptr<const TJPEGData> shared = JPEGPrefetcher().SharedBytes(FileName);
    if (!shared) {
        TGraphic::LoadFromFile(FileName);
        return;
    }
    FreeBitmap();
    FData.reset();
    FWidth = FHeight = 0;
    FGrayEncoding = FProgressiveEncoding = false;
    // The worker read them as a load does (signature, size and end marker checked alike).
    FData = std::move(shared);
    SetHeader();
    Changed(this);
}

void TJPEGImage::SetHeader() {
    if (FData->FileSize == 0)
        return;
    TJPEGHeader header;
    const TJPEGOutcome out = ReadJPEGHeader(FData->Bytes.get(), FData->Size, header);
    if (out.Fault != TJPEGFault::None)
        RaiseFault(out);
    FWidth = header.Width;
    FHeight = header.Height;
    FGrayEncoding = header.GrayScale;
    FProgressiveEncoding = header.Progressive;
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
    SetHeader();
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
        Decode(false);
    RaiseLateFault();
    JPEGPrefetcher().Release();
}

bool TJPEGImage::Decode(bool MayWait) {
    if (!FDecode) {
        ++Decodes;
        auto d = std::make_shared<TJPEGDrawDecode>();
        d->Data = FData;
        d->Options = DecodeOptions();
        d->AskWorker = !DecodesWithoutWorker();
        FDecode = d;
        // A picture decoded ahead from the same bytes with the same options is taken as it
        // is, its fault included; otherwise the decode happens on the decoding thread.
        if (Patience < 0 || !PaintThreadRunning()) {
            d->Run();
            d->Done = true;
        } else {
            std::lock_guard lock(ThreadsLock);
            JoinFinishedLocked(DecodeThreads());
            d->Hook = DecodeHook();
            DecodeThreads().push_back(TDecodeThread{d, std::thread(DecodeBehind, d)});
        }
    }
    TJPEGDrawDecode& d = *FDecode;
    {
        std::unique_lock lock(d.Lock);
        // A draw waits a moment, once: a repaint while the decode goes on behind does not.
        if (!MayWait || Patience < 0)
            d.Finished.wait(lock, [&] { return d.Done; });
        else if (!FHold)
            d.Finished.wait_for(lock, std::chrono::milliseconds(Patience), [&] { return d.Done; });
        if (!d.Done) {
            lock.unlock();
            if (!FHold) {
                FHold = std::make_unique<TInputHold>();
                // The graphic takes the result once it is there, while the decode is still
                // its own (which only this thread changes).
                std::shared_ptr<TJPEGDrawDecode> behind = FDecode;
                PollOnPaintThread(PollMs, [behind, this] {
                    if (behind->Abandoned)
                        return true;
                    if (!Finished(*behind))
                        return false;
                    DecodeFinished(behind.get());
                    return true;
                });
            }
            return false;
        }
    }
    const TJPEGOutcome out = TakeDecode();
    if (out.Sized && FPaletteModified)
        Changed(this);
    if (out.Fault != TJPEGFault::None) {
        JPEGPrefetcher().Release();
        RaiseFault(out);
    }
    return true;
}

TJPEGOutcome TJPEGImage::TakeDecode() {
    TJPEGDrawDecode& d = *FDecode;
    // The bitmap stays whatever happens, so a failed decode is neither repeated nor reported
    // again; what it holds is drawn.
    FBitmap = d.Bitmap ? std::move(d.Bitmap) : std::make_unique<TBitmap>();
    const TJPEGOutcome out = d.Outcome;
    {
        std::lock_guard lock(d.Lock);
        d.Abandoned = true; // taken: nothing more is owed to it
    }
    FDecode.reset();
    FHold.reset();
    if (out.PaletteSet)
        FPaletteModified = true;
    return out;
}

void TJPEGImage::DecodeFinished(const TJPEGDrawDecode* Decode) {
    if (FDecode.get() != Decode)
        return;
    // Taken now, whether or not a paint comes (the window may have been closed meanwhile):
    // the worker is free again, and a fault waits for the next draw. The input held meanwhile
    // runs before the repaint that shows the picture, as it would after a paint that had
    // waited.
    const TJPEGOutcome out = TakeDecode();
    FLateFault = out;
    JPEGPrefetcher().Release();
    Changed(this);
}

bool TJPEGImage::TakePrepared(const std::string& FileName) {
    if (FBitmap || FDecode || !FData)
        return false;
    TJPEGOutcome out;
    std::unique_ptr<TBitmap> bitmap = JPEGPrefetcher().TakeReady(FData.get(), DecodeOptions(), out);
    if (!bitmap) {
        if (!JPEGPrefetcher().Prepares(FileName))
            FWithoutWorker = FData.get();
        return false;
    }
    // What the first draw's decode would have done with the same picture.
    ++Decodes;
    FBitmap = std::move(bitmap);
    if (out.PaletteSet)
        FPaletteModified = true;
    if (out.Sized && FPaletteModified)
        Changed(this);
    return true;
}

void TJPEGImage::RaiseLateFault() {
    if (FLateFault.Fault == TJPEGFault::None)
        return;
    const TJPEGOutcome out = FLateFault;
    FLateFault = TJPEGOutcome{};
    RaiseFault(out);
}

void TJPEGImage::Draw(TCanvas& Canvas, const TRect& Rect) {
    if (!FBitmap && !Decode(true)) {
        // Decoding behind: what the control last showed stays.
        Canvas.DrawKept();
        return;
    }
    RaiseLateFault();
    Canvas.StretchBlt(Rect, *FBitmap, FBitmap->StretchedAhead());
    // A stretch made ahead for another place than this draw's is not kept.
    FBitmap->SetStretchedAhead(nullptr);
    // The picture is drawn: the worker may start on the next one.
    JPEGPrefetcher().Release();
}
