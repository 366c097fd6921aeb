// SPDX-License-Identifier: MIT
#pragma once
// The JPEG graphic: the compressed bytes of one file, shared between graphics, decoded with
// libjpeg at the first draw into a bitmap that later draws reuse.
//
// The decode at a draw runs on a thread of its own, and the draw waits for it a moment. A
// decode that takes longer (a very large picture) goes on behind: the draw shows what the
// control showed last, the user's input waits in order (see PaintWait.h) while the windows
// stay alive, and once the decode is done the control is asked to repaint, the input runs,
// and the next draw shows the picture (or raises its fault), as a draw that had waited would.

#include "jpegview/JPEGGlue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

enum TJPEGPixelFormat : uint8_t { jf24Bit, jf8Bit };
enum TJPEGPerformance : uint8_t { jpBestQuality, jpBestSpeed };
// Ordinal n scales the output by 1 / 2^n.
enum TJPEGScale : uint8_t { jsFullSize, jsHalf, jsQuarter, jsEighth };

// Every libjpeg error, as "JPEG error #%d" with libjpeg's message code.
PICTAVO_EXCEPTION(EJPEG, EInvalidGraphic);

// Options a new TJPEGImage starts with.
struct TJPEGDefaults {
    bool GrayScale = false;
    TJPEGPixelFormat PixelFormat = jf24Bit;
    TJPEGPerformance Performance = jpBestQuality;
    bool ProgressiveDisplay = false;
    TJPEGScale Scale = jsFullSize;
    bool Smoothing = true;
};
// Taken at first use: jf8Bit on a screen of 8 or fewer bits per pixel.
TJPEGDefaults& JPEGDefaults();
// Takes them from the screen again (tests that pretend another screen).
void ResetJPEGDefaults();

// The compressed bytes of one file: all of them, or those up to its end-of-image marker.
struct TJPEGData {
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Size = 0;
    size_t FileSize = 0; // the file's length
};

class TStream;
class TInputHold;
// A decode for a draw, shared with the thread that runs it.
struct TJPEGDrawDecode;
// Reads the rest of a JPEG file from Stream into Data, whose block has room for FileSize
// bytes and holds the first Size already (at least the start-of-image marker): in pieces, up
// to the end-of-image marker, the bytes after it left unread (they cannot change a decode),
// or to the end of the file. Raises "Stream read error" when the file ends early; false when
// Cancel rose between two pieces.
bool ReadJPEGBytes(TStream& Stream, TJPEGData& Data, const std::atomic<bool>* Cancel = nullptr);

class TJPEGImage : public TGraphic {
  public:
    TJPEGImage();
    ~TJPEGImage() override;

    int Width() const override;
    int Height() const override;
    bool Empty() const override;
    void Draw(TCanvas& Canvas, const TRect& Rect) override;
    std::unique_ptr<TGraphic> NewInstance() const override;
    // Shares a TJPEGImage's bytes and copies its decoded bitmap if it has one; the options
    // stay this graphic's own.
    void Assign(const TGraphic& Source) override;
    const char* ClassName() const override { return "TJPEGImage"; }
    // Reads the stream into a new block, up to the picture's end-of-image marker, and parses
    // the header; decodes no pixels. A stream that does not start as a JPEG, or is larger
    // than any picture may be, is refused after its first bytes.
    void LoadFromStream(TStream& Stream) override;
    // The same from a file; a file the decode-ahead worker has read, and that has not changed
    // since, is not read again: its bytes are the worker's.
    void LoadFromFile(const std::string& FileName) override;
    const TPalette* Palette() const override;

    bool GrayScale() const { return FGrayScale; }
    void SetGrayScale(bool Value);
    TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat Value);
    TJPEGPerformance Performance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance Value);
    bool ProgressiveDisplay() const { return FProgressiveDisplay; }
    // Stored for the next decode; the decoded bitmap stays.
    void SetProgressiveDisplay(bool Value) { FProgressiveDisplay = Value; }
    TJPEGScale Scale() const { return FScale; }
    void SetScale(TJPEGScale Value);
    bool Smoothing() const { return FSmoothing; }
    void SetSmoothing(bool Value);

    // What the header said.
    bool GrayScaleEncoding() const { return FGrayEncoding; }
    bool ProgressiveEncoding() const { return FProgressiveEncoding; }

    // What the next decode will ask of libjpeg: the six options as they are now.
    TJPEGDecodeOptions DecodeOptions() const;
    // Decodes now unless a decoded bitmap exists.
    void DIBNeeded();
    // The decoded bitmap, or nullptr before the first decode.
    const TBitmap* DecodedBitmap() const { return FBitmap.get(); }
    // The shared compressed bytes (nullptr before a load).
    const TJPEGData* Data() const { return FData.get(); }
    long DataUseCount() const { return FData.use_count(); }
    // Decodes run by all graphics of the process so far.
    static uint64_t DecodeCount();
    // For a step that has just loaded this picture: takes the decode-ahead worker's finished
    // picture of these very bytes now, when it has one without a fault (true); else, when the
    // worker is not preparing FileName at all, the first draw decodes without asking the
    // worker, which may go on to the next picture meanwhile.
    bool TakePrepared(const std::string& FileName);
    // Whether the first draw decodes without asking the worker.
    bool DecodesWithoutWorker() const { return FData && FData.get() == FWithoutWorker; }
    // Whether a decode for a draw is going on behind (the draw stopped waiting for it).
    bool DecodePending() const { return FDecode != nullptr; }

    // How long a draw waits for its decode before it lets it go on behind (ms); negative:
    // as long as the decode takes, on the drawing thread itself (tests that need no threads).
    static void SetDrawPatience(int Ms);
    static int DrawPatience();
    // Test hook: runs on the decoding thread before each decode a draw starts there.
    static void SetDrawDecodeHook(std::function<void()> Hook);

  private:
    void FreeBitmap();
    // The header of the bytes held, into the size and encoding (none for an empty file).
    void SetHeader();
    // Starts the decode unless one is under way; true once the bitmap is there (its fault
    // raised), false while the decode goes on behind after MayWait.
    bool Decode(bool MayWait);
    // The finished decode's bitmap becomes the graphic's; its outcome is returned.
    TJPEGOutcome TakeDecode();
    void DecodeFinished(const TJPEGDrawDecode* Decode);
    // A fault of a decode finished behind, raised at the draw after it.
    void RaiseLateFault();
    void OptionChanged(bool PaletteToo);

    std::shared_ptr<const TJPEGData> FData;
    int FWidth = 0;
    int FHeight = 0;
    bool FGrayEncoding = false;
    bool FProgressiveEncoding = false;
    bool FGrayScale = false;
    TJPEGPixelFormat FPixelFormat = jf24Bit;
    TJPEGPerformance FPerformance = jpBestQuality;
    bool FProgressiveDisplay = false;
    TJPEGScale FScale = jsFullSize;
    bool FSmoothing = true;
    std::unique_ptr<TBitmap> FBitmap;
    const TJPEGData* FWithoutWorker = nullptr; // the bytes whose draw does not ask the worker
    std::shared_ptr<TJPEGDrawDecode> FDecode;
    std::unique_ptr<TInputHold> FHold; // while the decode goes on behind
    TJPEGOutcome FLateFault;           // its Fault None for none
};

// Stops the decodes that went on behind and waits for their threads (the viewer's end).
void StopJPEGDrawDecodes();
