// SPDX-License-Identifier: MIT
#include "jpegview/JPEGPrefetch.h"

#include "jpegview/JPEGImage.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Streams.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <sched.h>

#include <sys/stat.h>
#include <time.h>

namespace {

// A first decode that waits for the worker's decode of its picture prepares the next picture
// meanwhile only while the worker is less than this share of a decode's time into it: near
// its end, waiting is shorter than a whole decode.
constexpr double HelpBefore = 0.5;

using TClock = std::chrono::steady_clock;

// What decoding a picture with this header takes besides its bytes: the bitmap and, for a
// progressive file, libjpeg's buffer of the whole image's coefficients (bytes). The buffer
// is counted at full colour resolution, so subsampled files are over-counted.
uint64_t DecodeBytes(const TJPEGHeader& Header, const TJPEGDecodeOptions& Options) {
    const int shift = Options.ScaleShift;
    const int width = static_cast<int>((int64_t(Header.Width) + (1 << shift) - 1) >> shift);
    const uint64_t height = (uint64_t(Header.Height) + (1u << shift) - 1) >> shift;
    const bool eightBit = Options.EightBit || Options.GrayScale || Header.GrayScale;
    const TPixelFormat format = eightBit ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    uint64_t bytes = uint64_t(TBitmap::RowBytesFor(format, width)) * height;
    if (Header.Progressive) {
        const uint64_t blocks = ((uint64_t(Header.Width) + 7) / 8) * ((uint64_t(Header.Height) + 7) / 8);
        bytes += blocks * (Header.GrayScale ? 1 : 3) * 64 * sizeof(int16_t);
    }
    return bytes;
}

// What tells one state of a file from another without reading it: a file written to, or
// replaced, gets another change time (or another inode, device or size).
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const TFileIdentity& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size &&
               Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
               Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

// A file changed this close before a read began may change again without its times showing
// it (file systems keep them to a few milliseconds, some to two seconds): its identity does
// not vouch for its bytes.
constexpr time_t RecentChangeSeconds = 3;

std::atomic<time_t>& RecentChange() {
    static std::atomic<time_t> seconds{RecentChangeSeconds};
    return seconds;
}

// The file's identity now; Size -1 when it cannot be had.
TFileIdentity IdentityOf(const std::string& Path) {
    struct stat st {};
    TFileIdentity id;
    if (::stat(Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.Device = st.st_dev;
    id.Inode = st.st_ino;
    id.Size = st.st_size;
    id.Modified = st.st_mtim;
    id.Changed = st.st_ctim;
    return id;
}

} // namespace

struct TJPEGPrefetcher::TRequest {
    std::string Path;
    TJPEGDecodeOptions Options;
    uint64_t ShownBytes = 0;
    bool AfterDecode = false; // asked for by a step, for the step after it
    TPlaceOf Place;           // where the picture will be drawn, if known
};

// One picture being prepared. The worker fills it; others read a field only under the lock
// once Stage says it is final.
struct TJPEGPrefetcher::TJob {
    enum class TStage { Opening, Reading, Decoding, Done };

    TRequest Asked;
    std::atomic<bool> Cancel{false};
    bool Claimed = false; // a thread prepares it
    TStage Stage = TStage::Opening;
    TClock::time_point DecodeStart; // from Decoding on
    uint64_t Pixels = 0;            // the header's, once read
    int64_t FileSize = -1; // from Reading on
    bool Read = false;     // from Decoding on: Bytes hold the file up to its end marker
    size_t Size = 0;       // how many, once Read
    std::shared_ptr<const TJPEGData> Bytes;
    // The file's identity before the read and after it, when the two were the same (Size -1
    // otherwise): the bytes are then the file's as long as it keeps that identity.
    TFileIdentity Identity;
    std::unique_ptr<TBitmap> Bitmap;
    TJPEGOutcome Outcome;
    uint64_t Limit = 0;  // the graphics memory limit the decode ran under
    bool Usable = false; // Done with what a decode at the paint would give
};

TJPEGPrefetcher::~TJPEGPrefetcher() {
    Stop();
}

void TJPEGPrefetcher::Request(const std::string& FileName, const TJPEGDecodeOptions& Options,
                              uint64_t ShownBytes, bool AfterDecode, TPlaceOf Place) {
    // Resolved now: the current directory may change before the worker opens the file.
    std::error_code error;
    const std::string path = std::filesystem::absolute(FileName, error).string();
    std::lock_guard lock(FLock);
    if (!FEnabled || error || FileName.empty())
        return;
    // The picture held is kept. A request that waits for the next decode is still made: that
    // decode may be the one that takes the picture held (a folder of one picture, where every
    // step shows the same file), and the step after it wants the picture again.
    if (FJob && !FJob->Cancel && FJob->Asked.Path == path && FJob->Asked.Options == Options &&
        !AfterDecode) {
        FRequest.reset();
        return;
    }
    if (AfterDecode) {
        FRequest = std::make_unique<TRequest>(
            TRequest{path, Options, ShownBytes, true, std::move(Place)});
        FGated = true;
    } else {
        // Handed to the worker at once, so that a request for the step after it, made before
        // the worker got to this one, does not replace it.
        if (FJob)
            DiscardLocked(FJob);
        FJob = std::make_shared<TJob>();
        FJob->Asked = TRequest{path, Options, ShownBytes, false, std::move(Place)};
        FRequest.reset();
        FGated = false;
    }
    if (!FWorker.joinable()) {
        FStop = false;
        FWorker = std::thread([this] { WorkerLoop(); });
    }
    FWake.notify_one();
}

uint64_t TJPEGPrefetcher::HeldBytes(const TJPEGImage* Shown) {
    if (!Shown)
        return 0;
    const TJPEGData* data = Shown->Data();
    uint64_t shown = data ? data->Size : 0;
    if (const TBitmap* bitmap = Shown->DecodedBitmap())
        shown += uint64_t(bitmap->RowBytes()) * uint64_t(bitmap->Height());
    else
        shown += uint64_t(TBitmap::RowBytesFor(TPixelFormat::pf24bit, Shown->Width())) *
                 uint64_t(std::max(Shown->Height(), 0));
    return shown;
}

void TJPEGPrefetcher::Request(const std::string& FileName, const TJPEGImage& Shown) {
    Request(FileName, Shown.DecodeOptions(), HeldBytes(&Shown),
            !Shown.DecodedBitmap() && !Shown.DecodesWithoutWorker());
}

void TJPEGPrefetcher::DiscardLocked(std::shared_ptr<TJob> Job) {
    Job->Cancel = true;
    if (FJob == Job)
        FJob.reset();
    FDiscarded.push_back(std::move(Job));
    FWake.notify_one();
}

void TJPEGPrefetcher::DropLocked() {
    if (FJob)
        DiscardLocked(FJob);
    FRequest.reset();
    FGated = false;
}

void TJPEGPrefetcher::Drop() {
    std::lock_guard lock(FLock);
    DropLocked();
}

std::unique_ptr<TBitmap> TJPEGPrefetcher::Take(const uint8_t* Data, size_t Size, size_t FileSize,
                                               const TJPEGDecodeOptions& Options,
                                               TJPEGOutcome& Outcome) {
    using TStage = TJob::TStage;
    std::unique_lock lock(FLock);
    // A request the worker is about to start on is waited for: only to be compared.
    FDone.wait(lock, [&] { return FJob || !FRequest || FGated || FStop; });
    // Until Release the worker starts nothing new and frees nothing, so that a decode here
    // has the memory system to itself.
    FDecoding = true;
    const std::shared_ptr<TJob> job = FJob;
    if (!Data || !job)
        return nullptr;
    // Not the picture asked for: dropped without waiting for anything.
    std::shared_ptr<TJob> helped;
    auto reject = [&]() -> std::unique_ptr<TBitmap> {
        DiscardLocked(job);
        if (helped)
            FJob = std::move(helped);
        return nullptr;
    };
    if (!(job->Asked.Options == Options))
        return reject();
    FDone.wait(lock, [&] { return job->Stage != TStage::Opening; });
    if (job->FileSize != static_cast<int64_t>(FileSize))
        return reject();
    // The same size: most likely the same file, whose read is nearly done.
    FDone.wait(lock, [&] { return job->Stage == TStage::Decoding || job->Stage == TStage::Done; });
    // The bytes a load took from here are these very bytes.
    const uint8_t* prepared = job->Bytes ? job->Bytes->Bytes.get() : nullptr;
    if (!job->Read || job->Size != Size ||
        (Size > 0 && prepared != Data && std::memcmp(prepared, Data, Size) != 0))
        return reject();
    // The worker is decoding this very picture: it is waited for, not decoded again. This
    // thread would only idle meanwhile, so it prepares the picture asked for next itself.
    if (FRequest && WorthHelpingLocked(*job)) {
        helped = std::make_shared<TJob>();
        helped->Asked = std::move(*FRequest);
        helped->Claimed = true;
        FRequest.reset();
        FGated = false;
        lock.unlock();
        Prepare(*helped);
        lock.lock();
        ++FHelped;
    }
    FDone.wait(lock, [&] { return job->Stage == TStage::Done; });
    if (!job->Usable || job->Limit != GraphicMemoryLimit())
        return reject();
    Outcome = job->Outcome;
    std::unique_ptr<TBitmap> bitmap = std::move(job->Bitmap);
    DiscardLocked(job); // its bytes
    if (helped)
        FJob = std::move(helped);
    ++FAdopted;
    // Nothing is decoded here after all: the worker goes on to the next picture now, while
    // this one is drawn, instead of after the draw.
    FDecoding = false;
    FGated = false;
    FWake.notify_one();
    return bitmap;
}

std::shared_ptr<const TJPEGData> TJPEGPrefetcher::SharedBytes(const std::string& FileName) {
    using TStage = TJob::TStage;
    std::error_code error;
    const std::string path = std::filesystem::absolute(FileName, error).string();
    if (error)
        return nullptr;
    std::unique_lock lock(FLock);
    const std::shared_ptr<TJob> job = FJob;
    if (!job || job->Cancel || job->Asked.Path != path)
        return nullptr;
    // The worker is reading the very file: its read ends sooner than a read begun now.
    FDone.wait(lock, [&] {
        return job->Cancel || job->Stage == TStage::Decoding || job->Stage == TStage::Done;
    });
    if (job->Cancel || !job->Read || !job->Bytes || job->Identity.Size < 0 ||
        job->Bytes->FileSize > GraphicMemoryLimit())
        return nullptr;
    const TFileIdentity identity = job->Identity;
    std::shared_ptr<const TJPEGData> bytes = job->Bytes;
    lock.unlock();
    if (!(IdentityOf(path) == identity))
        return nullptr;
    ++FShared;
    return bytes;
}

std::unique_ptr<TBitmap> TJPEGPrefetcher::TakeReady(const TJPEGData* Data,
                                                    const TJPEGDecodeOptions& Options,
                                                    TJPEGOutcome& Outcome) {
    std::lock_guard lock(FLock);
    const std::shared_ptr<TJob> job = FJob;
    if (!Data || !job || job->Cancel || job->Bytes.get() != Data ||
        !(job->Asked.Options == Options) || job->Stage != TJob::TStage::Done || !job->Usable ||
        !job->Bitmap || job->Limit != GraphicMemoryLimit() ||
        job->Outcome.Fault != TJPEGFault::None)
        return nullptr;
    Outcome = job->Outcome;
    std::unique_ptr<TBitmap> bitmap = std::move(job->Bitmap);
    DiscardLocked(job);
    ++FAdopted;
    return bitmap;
}

bool TJPEGPrefetcher::Prepares(const std::string& FileName) const {
    std::error_code error;
    const std::string path = std::filesystem::absolute(FileName, error).string();
    std::lock_guard lock(FLock);
    return !error && FJob && !FJob->Cancel && FJob->Asked.Path == path;
}

void TJPEGPrefetcher::SetRecentChangeSeconds(int Seconds) {
    RecentChange() = Seconds;
}

uint64_t TJPEGPrefetcher::Shared() const {
    std::lock_guard lock(FLock);
    return FShared;
}

bool TJPEGPrefetcher::WorthHelpingLocked(const TJob& Job) const {
    // Only in a run of steps: a picture asked for on its own (the first one a viewer shows)
    // is shown as soon as it is decoded.
    if (Job.Stage != TJob::TStage::Decoding || !Job.Asked.AfterDecode)
        return false;
    if (FDecodeMsPerPixel <= 0 || Job.Pixels == 0)
        return true;
    const double elapsed =
        std::chrono::duration<double, std::milli>(TClock::now() - Job.DecodeStart).count();
    return elapsed < HelpBefore * FDecodeMsPerPixel * double(Job.Pixels);
}

void TJPEGPrefetcher::Release() {
    std::lock_guard lock(FLock);
    FGated = false;
    FDecoding = false;
    FWake.notify_one();
}

void TJPEGPrefetcher::Stop() {
    {
        std::lock_guard lock(FLock);
        DropLocked();
        FStop = true;
    }
    FWake.notify_all();
    if (FWorker.joinable())
        FWorker.join();
    ReleaseSparePixels();
    std::lock_guard lock(FLock);
    FStop = false;
}

void TJPEGPrefetcher::SetEnabled(bool Value) {
    std::lock_guard lock(FLock);
    FEnabled = Value;
    if (!Value)
        DropLocked();
}

bool TJPEGPrefetcher::Idle() const {
    std::lock_guard lock(FLock);
    return !FBusy && FDiscarded.empty() && !(FRequest && !FGated) && !(FJob && !FJob->Claimed);
}

bool TJPEGPrefetcher::Holding() const {
    std::lock_guard lock(FLock);
    return FJob || FRequest;
}

std::string TJPEGPrefetcher::Target() const {
    std::lock_guard lock(FLock);
    return FRequest ? FRequest->Path : FJob ? FJob->Asked.Path : std::string();
}

std::string TJPEGPrefetcher::Working() const {
    std::lock_guard lock(FLock);
    return FJob && FJob->Claimed && FJob->Stage != TJob::TStage::Done ? FJob->Asked.Path
                                                                      : std::string();
}

bool TJPEGPrefetcher::Running() const {
    std::lock_guard lock(FLock);
    return FWorker.joinable();
}

uint64_t TJPEGPrefetcher::Adopted() const {
    std::lock_guard lock(FLock);
    return FAdopted;
}

uint64_t TJPEGPrefetcher::OverBudget() const {
    std::lock_guard lock(FLock);
    return FOverBudget;
}

uint64_t TJPEGPrefetcher::Helped() const {
    std::lock_guard lock(FLock);
    return FHelped;
}

void TJPEGPrefetcher::WorkerLoop() {
    // Work in the background: woken while the user-interface thread paints and the display
    // shows the picture, the worker does not take the processor from them at once; it still
    // gets its share of it.
    const sched_param batch{};
    ::sched_setscheduler(0, SCHED_BATCH, &batch);
    std::unique_lock lock(FLock);
    // Prepares a job (a local: FJob may be replaced while unlocked); the one held before it
    // is freed first, outside the lock.
    auto run = [&](const std::shared_ptr<TJob>& job, std::shared_ptr<TJob> before) {
        job->Claimed = true;
        FBusy = true;
        FDone.notify_all();
        lock.unlock();
        before.reset();
        Prepare(*job);
        lock.lock();
        FBusy = false;
        FDone.notify_all();
    };
    for (;;) {
        // A job handed over by Request starts even while a first decode runs: that decode
        // may be waiting for it.
        FWake.wait(lock, [&] {
            return FStop || (FJob && !FJob->Claimed) ||
                   (!FDecoding && (!FDiscarded.empty() || (FRequest && !FGated)));
        });
        if (FJob && !FJob->Claimed && !FStop) {
            const std::shared_ptr<TJob> job = FJob;
            run(job, nullptr);
            continue;
        }
        if (!FDiscarded.empty() && (!FDecoding || FStop)) {
            std::vector<std::shared_ptr<TJob>> discarded = std::move(FDiscarded);
            FDiscarded.clear();
            FBusy = true;
            lock.unlock();
            discarded.clear();
            lock.lock();
            FBusy = false;
            continue;
        }
        if (FStop)
            return;
        if (FDecoding || !FRequest || FGated)
            continue;
        auto job = std::make_shared<TJob>();
        job->Asked = std::move(*FRequest);
        FRequest.reset();
        // The picture prepared before goes first: at most one is held.
        std::shared_ptr<TJob> before = std::move(FJob);
        FJob = job;
        run(job, std::move(before));
    }
}

namespace {

// The finished picture stretched for where it will be drawn. A failure here only leaves the
// stretch to the draw.
void StretchFor(const TJPEGPrefetcher::TPlaceOf& PlaceOf, TBitmap& Bitmap) {
    try {
        TStretchPlace place;
        if (!PlaceOf(Bitmap.Width(), Bitmap.Height(), place))
            return;
        auto ahead = std::make_unique<TStretchCache>();
        StretchAhead(Bitmap, place, *ahead);
        if (!ahead->Empty())
            Bitmap.SetStretchedAhead(std::move(ahead));
    } catch (...) {
    }
}

} // namespace

void TJPEGPrefetcher::Prepare(TJob& Job) {
    using TStage = TJob::TStage;
    auto finish = [&](std::unique_ptr<TBitmap> bitmap, const TJPEGOutcome& outcome, bool usable,
                      bool overBudget, uint64_t limit = 0) {
        std::lock_guard lock(FLock);
        if (usable && Job.Pixels > 0)
            FDecodeMsPerPixel =
                std::chrono::duration<double, std::milli>(TClock::now() - Job.DecodeStart).count() /
                double(Job.Pixels);
        Job.Limit = limit;
        Job.Bitmap = std::move(bitmap);
        Job.Outcome = outcome;
        Job.Usable = usable;
        Job.Stage = TStage::Done;
        if (overBudget)
            ++FOverBudget;
        FDone.notify_all();
    };
    // Nothing raised here is reported: the paint's own load and decode say what is wrong.
    try {
        timespec started{};
        ::clock_gettime(CLOCK_REALTIME, &started);
        const TFileIdentity before = IdentityOf(Job.Asked.Path);
        TFileStream stream(Job.Asked.Path);
        const int64_t size = stream.Size();
        // A file that does not start as a JPEG, or is larger than any picture may be, is not
        // read any further: its load fails on these bytes too, and a huge file must not be
        // pulled into memory here.
        uint8_t head[JPEGSignatureBytes] = {};
        const int64_t headSize = std::clamp<int64_t>(size, 0, int64_t(JPEGSignatureBytes));
        if (size < 0 || stream.Read(head, headSize) != headSize ||
            CheckJPEGSignature(head, size_t(headSize)).Fault != TJPEGFault::None ||
            uint64_t(size) > MaxJPEGFileBytes || uint64_t(size) > GraphicMemoryLimit()) {
            finish(nullptr, {}, false, false);
            return;
        }
        auto shared = std::make_shared<TJPEGData>();
        TJPEGData& file = *shared;
        file.Bytes.reset(new (std::nothrow) uint8_t[size_t(size) + 1]);
        file.FileSize = size_t(size);
        if (file.Bytes) {
            std::memcpy(file.Bytes.get(), head, size_t(headSize));
            file.Size = size_t(headSize);
        }
        {
            std::lock_guard lock(FLock);
            Job.FileSize = size;
            Job.Stage = TStage::Reading;
            FDone.notify_all();
        }
        // Not read: cancelled, or the file got shorter.
        bool read = false;
        try {
            read = file.Bytes && ReadJPEGBytes(stream, file, &Job.Cancel);
        } catch (const Exception&) {
        }
        const size_t kept = file.Size;
        const TFileIdentity after = IdentityOf(Job.Asked.Path);
        {
            std::lock_guard lock(FLock);
            if (read && before == after && before.Size == size &&
                after.Changed.tv_sec + RecentChange().load() < started.tv_sec)
                Job.Identity = after;
            Job.Bytes = std::move(shared);
            Job.Size = kept;
            Job.Read = read;
            Job.Stage = read ? TStage::Decoding : TStage::Done;
            Job.DecodeStart = TClock::now();
            FDone.notify_all();
        }
        if (!read)
            return;

        const uint8_t* data = Job.Bytes->Bytes.get();
        // One picture's worth for a picture nobody looks at yet, two with the one shown.
        const uint64_t bound = JPEGDecodeBound();
        TJPEGHeader header;
        if (ReadJPEGHeader(data, kept, header).Fault == TJPEGFault::None) {
            {
                std::lock_guard lock(FLock);
                Job.Pixels = uint64_t(header.Width) * uint64_t(header.Height);
            }
            const uint64_t need = uint64_t(kept) + DecodeBytes(header, Job.Asked.Options);
            if (need > bound || Job.Asked.ShownBytes + need > 2 * bound) {
                finish(nullptr, {}, false, true);
                return;
            }
        }
        const uint64_t limit = GraphicMemoryLimit();
        auto bitmap = std::make_unique<TBitmap>();
        // The decode gets what the bytes leave of the bound, exactly, as libjpeg counts it.
        const uint64_t decodeBound = bound - std::min<uint64_t>(bound - 1, kept);
        const TJPEGOutcome outcome =
            DecodeJPEG(data, kept, Job.Asked.Options, *bitmap, &Job.Cancel, decodeBound);
        // A lack of memory here says nothing about the paint's own decode, nor does a refusal
        // under the tighter bound.
        const bool tighter = outcome.Fault == TJPEGFault::TooLarge && decodeBound < bound;
        const bool usable = outcome.Fault != TJPEGFault::Cancelled &&
                            outcome.Fault != TJPEGFault::OutOfMemory && !tighter;
        if (usable && outcome.Fault == TJPEGFault::None && Job.Asked.Place && !Job.Cancel)
            StretchFor(Job.Asked.Place, *bitmap);
        finish(usable ? std::move(bitmap) : nullptr, outcome, usable, tighter, limit);
    } catch (...) {
        finish(nullptr, {}, false, false);
    }
}

TJPEGPrefetcher& JPEGPrefetcher() {
    static TJPEGPrefetcher prefetcher;
    return prefetcher;
}
