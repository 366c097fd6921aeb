// SPDX-License-Identifier: MIT
#pragma once
// Decoding ahead: one worker thread reads and decodes the picture that the viewer's next step
// will show, so that the step's first paint takes the finished bitmap instead of decoding.
//
// The worker reads its own copy of the file's bytes and decodes them with its own libjpeg
// decompressor (the same DecodeJPEG the paint uses) into a bitmap of its own; it touches no
// control, form or window. The paint takes the prepared bitmap only when the bytes it was
// made from are identical to the bytes the paint would decode and the options are equal, so
// what is shown, and what is reported, is always what decoding at the paint gives. A load of
// a file the worker has read, unchanged since, takes the worker's bytes instead of reading
// the file again; they are then identical without a comparison.
//
// Memory: at most one picture is prepared at a time, and none whose bytes, bitmap and
// libjpeg's whole-image buffer pass the decode bound (what one picture may take), nor whose
// cost added to the shown picture's bytes and bitmap passes twice that bound. A file larger
// than any picture may be is not read past its first bytes, and none is read past its
// end-of-image marker.
//
// Both cores: a first decode that waits for the worker to finish its very picture prepares
// the next picture itself meanwhile, on its own thread, instead of idling.

#include "jpegview/JPEGGlue.h"
#include "platform/graphics/Bitmap.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TJPEGImage;
struct TJPEGData;
struct TStretchPlace;

class TJPEGPrefetcher {
  public:
    TJPEGPrefetcher() = default;
    // Cancels what is under way and waits for the worker.
    ~TJPEGPrefetcher();
    TJPEGPrefetcher(const TJPEGPrefetcher&) = delete;
    TJPEGPrefetcher& operator=(const TJPEGPrefetcher&) = delete;

    // Asks for FileName (a relative name against the current directory as it is now) to be
    // prepared with Options; a later request replaces this one, and the picture prepared or
    // being prepared from the same file with the same options is kept. AfterDecode: the
    // worker starts only once the picture on screen has been decoded and drawn (Release), so
    // that it never competes with that step. ShownBytes: what the picture on screen holds
    // (bytes and bitmap).
    // Place, when given, says from the picture's size where it will be drawn (false: not
    // known); the worker then stretches the finished picture for that place too, and the
    // bitmap it hands over carries the stretch (TBitmap::StretchedAhead). Called on the
    // worker's thread: it may read only what it holds itself.
    using TPlaceOf = std::function<bool(int Width, int Height, TStretchPlace& Place)>;
    void Request(const std::string& FileName, const TJPEGDecodeOptions& Options,
                 uint64_t ShownBytes, bool AfterDecode, TPlaceOf Place = {});
    // The same, for the next picture of a viewer that shows Shown: its options and memory,
    // after its first decode if it has not had it and that decode may take the worker's
    // picture.
    void Request(const std::string& FileName, const TJPEGImage& Shown);
    // What a picture on screen holds (bytes and bitmap, the bitmap estimated from the header
    // before its first decode); 0 for none.
    static uint64_t HeldBytes(const TJPEGImage* Shown);
    // Drops the prepared picture and the request; a decode under way stops before its next
    // row, and nothing waits for it.
    void Drop();

    // For a first decode: the prepared bitmap with its outcome (a fault included) when it was
    // made from Size bytes identical to Data, read from a file of FileSize bytes, with equal
    // options; else nullptr, and the prepared picture is dropped. Waits for the worker only to
    // finish a decode it hands over (or the read of a file of the same size, to compare it).
    // Handed over, the worker may start on the request at once, as after Release.
    std::unique_ptr<TBitmap> Take(const uint8_t* Data, size_t Size, size_t FileSize,
                                  const TJPEGDecodeOptions& Options, TJPEGOutcome& Outcome);
    // For a load of FileName (a relative name against the current directory as it is now):
    // the bytes the worker read of it, up to its end-of-image marker, when the file has kept
    // the identity it had all through that read (device, inode, size, modification and change
    // times) and had not changed in the seconds before it; else nullptr. Waits for a read of that file under way to end. A load that takes
    // them reads nothing, and the first decode finds them the worker's own.
    std::shared_ptr<const TJPEGData> SharedBytes(const std::string& FileName);
    // For a step that has just loaded Data: the worker's finished decode of these very bytes
    // (a load that took them from SharedBytes) with equal options and no fault, taken at once
    // and without waiting; else nullptr, and nothing changes.
    std::unique_ptr<TBitmap> TakeReady(const TJPEGData* Data, const TJPEGDecodeOptions& Options,
                                       TJPEGOutcome& Outcome);
    // Whether the worker prepares, or has prepared, FileName's picture (resolved as Request
    // does).
    bool Prepares(const std::string& FileName) const;
    // A picture has been decoded and drawn (or its decode failed): the worker may start on
    // the request and free what was dropped. Between Take and Release it does neither.
    void Release();

    // Cancels everything and waits for the worker to end (program exit). A later request
    // starts a new worker.
    void Stop();
    // Off: requests are ignored (to measure the viewer without decoding ahead).
    void SetEnabled(bool Value);

    // Whether the worker has nothing to do: no decode under way, nothing to free, no request
    // it could start.
    bool Idle() const;
    // Whether a picture is prepared, being prepared or asked for.
    bool Holding() const;
    // The full path of that picture's file; empty for none.
    std::string Target() const;
    // The full path of the picture the worker is reading or decoding now; empty for none.
    std::string Working() const;
    bool Running() const;
    // Pictures handed over to a paint, and pictures left unprepared for the memory rule.
    uint64_t Adopted() const;
    uint64_t OverBudget() const;
    // Pictures a waiting first decode prepared on its own thread.
    uint64_t Helped() const;
    // Loads that took the worker's bytes.
    uint64_t Shared() const;
    // Test hook: how long before a read a change leaves the file's bytes unvouched for (3 s;
    // negative: a change in the same second as the read is trusted too).
    static void SetRecentChangeSeconds(int Seconds);

  private:
    struct TJob;
    struct TRequest;

    void WorkerLoop();
    void Prepare(TJob& Job);
    // Under the lock: whether a first decode waiting for Job should prepare the request
    // meanwhile (Job has most of its decode still ahead).
    bool WorthHelpingLocked(const TJob& Job) const;
    void DropLocked();
    // Hands a job over to the worker to be freed: a bitmap of many megabytes takes the
    // system a while to give back, which a step should not wait for.
    void DiscardLocked(std::shared_ptr<TJob> Job);

    mutable std::mutex FLock;
    std::condition_variable FWake; // to the worker: a request, or stop
    std::condition_variable FDone; // to the paint: the job moved on
    std::thread FWorker;
    std::shared_ptr<TJob> FJob;         // the picture prepared or being prepared
    std::unique_ptr<TRequest> FRequest; // what to prepare next
    std::vector<std::shared_ptr<TJob>> FDiscarded; // for the worker to free
    bool FGated = false;                // the request waits for Release
    bool FDecoding = false;             // a first decode runs, between Take and Release
    bool FStop = false;
    bool FEnabled = true;
    bool FBusy = false; // the worker is preparing
    uint64_t FAdopted = 0;
    uint64_t FOverBudget = 0;
    uint64_t FHelped = 0;
    uint64_t FShared = 0;
    double FDecodeMsPerPixel = 0; // of the last decode finished here, for WorthHelpingLocked
};

// The process's one worker; the viewer stops it when it is destroyed.
TJPEGPrefetcher& JPEGPrefetcher();
