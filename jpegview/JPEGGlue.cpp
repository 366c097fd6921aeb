// SPDX-License-Identifier: MIT
#include "jpegview/JPEGGlue.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
// jpeglib.h must come first.
#include <jerror.h>

namespace {

// The source hands libjpeg the file's bytes in pieces of this size (bytes).
constexpr size_t ChunkBytes = 4096;
// Supplied once the data ends before the image does.
const JOCTET FakeEndOfImage[2] = {0xFF, JPEG_EOI};

struct TErrorManager {
    jpeg_error_mgr Pub;
    jmp_buf Jump;
    bool TooManyScans = false;
    bool Cancelled = false;
};

struct TSource {
    jpeg_source_mgr Pub;
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
};

// libjpeg calls these; none may throw. The error exit jumps back to TSession::Protect.
void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<TErrorManager*>(cinfo->err)->Jump, 1);
}
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<TSource*>(cinfo->src);
    if (src->Position >= src->Size) {
        if (src->Size == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->Pub.next_input_byte = FakeEndOfImage;
        src->Pub.bytes_in_buffer = sizeof FakeEndOfImage;
        return TRUE;
    }
    const size_t n = std::min(ChunkBytes, src->Size - src->Position);
    src->Pub.next_input_byte = src->Data + src->Position;
    src->Pub.bytes_in_buffer = n;
    src->Position += n;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // Every refill brings at least one byte, so this ends.
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

// Counts the work of a file's scans; a file past the limits ends with TooManyScans.
struct TProgress {
    jpeg_progress_mgr Pub;
    int LastScan = 0;
    uint64_t ScanBlocks = 0;  // blocks decoded so far, summed over the scans
    uint64_t BlockBudget = 0; // 0: not set yet
    const std::atomic<bool>* Cancel = nullptr;
};

void ProgressMonitor(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* progress = reinterpret_cast<TProgress*>(info->progress);
    bool over = info->input_scan_number > MaxJPEGScans;
    if (info->input_scan_number != progress->LastScan) {
        progress->LastScan = info->input_scan_number;
        for (int i = 0; i < info->comps_in_scan; ++i)
            progress->ScanBlocks += uint64_t(info->cur_comp_info[i]->width_in_blocks) *
                                    info->cur_comp_info[i]->height_in_blocks;
        over = over || (progress->BlockBudget && progress->ScanBlocks > progress->BlockBudget);
    }
    if (over) {
        reinterpret_cast<TErrorManager*>(cinfo->err)->TooManyScans = true;
        cinfo->err->error_exit(cinfo);
    }
    // libjpeg calls the monitor before every row it outputs and every row of blocks it reads.
    if (progress->Cancel && progress->Cancel->load(std::memory_order_relaxed)) {
        reinterpret_cast<TErrorManager*>(cinfo->err)->Cancelled = true;
        cinfo->err->error_exit(cinfo);
    }
}

// One libjpeg decompressor over bytes in memory, destroyed with the session.
class TSession {
  public:
    TSession(const uint8_t* data, size_t size) {
        std::memset(&Info, 0, sizeof Info);
        Info.err = jpeg_std_error(&Error.Pub);
        Error.Pub.error_exit = ErrorExit;
        Error.Pub.emit_message = EmitMessage;
        Error.Pub.output_message = OutputMessage;
        std::memset(&Source.Pub, 0, sizeof Source.Pub);
        Source.Data = data;
        Source.Size = size;
        Source.Pub.init_source = InitSource;
        Source.Pub.fill_input_buffer = FillInputBuffer;
        Source.Pub.skip_input_data = SkipInputData;
        Source.Pub.resync_to_restart = jpeg_resync_to_restart;
        Source.Pub.term_source = TermSource;
        std::memset(&Progress.Pub, 0, sizeof Progress.Pub);
        Progress.Pub.progress_monitor = ProgressMonitor;
    }
    ~TSession() {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Runs fn, which calls libjpeg; false when libjpeg's error exit fired. fn must hold no
    // object with a destructor, since the jump skips its frame.
    template <class Fn> bool Protect(Fn&& fn) {
        if (setjmp(Error.Jump))
            return false;
        fn();
        return true;
    }

    bool Create() {
        if (!Protect([&] { jpeg_create_decompress(&Info); }))
            return false;
        Created = true;
        Info.src = &Source.Pub;
        Info.progress = &Progress.Pub;
        LimitMemory(JPEGDecodeBound());
        return true;
    }

    // What libjpeg may allocate, its working rows and whole-image buffers together. It has no
    // backing store: a whole-image buffer beyond this fails with JERR_NO_BACKING_STORE.
    void LimitMemory(uint64_t Bytes) {
        // 0 would mean no limit.
        Info.mem->max_memory_to_use =
            static_cast<long>(std::clamp<uint64_t>(Bytes, 1, uint64_t(LONG_MAX)));
    }

    // The result for a fault that ended a protected call.
    TJPEGOutcome Fault() const {
        TJPEGOutcome out;
        const int code = Error.Pub.msg_code;
        out.Fault = Error.Cancelled      ? TJPEGFault::Cancelled
                    : Error.TooManyScans ? TJPEGFault::TooManyScans
                    : code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY
                        ? TJPEGFault::TooLarge
                        : TJPEGFault::Library;
        out.Code = code;
        return out;
    }

    jpeg_decompress_struct Info;
    TErrorManager Error;
    TSource Source;
    TProgress Progress;
    bool Created = false;
};

uint8_t Scale255(unsigned a, unsigned b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// One row of CMYK samples to blue, green, red. Adobe's files store the inks inverted.
void CmykToBgr(const JSAMPLE* in, uint8_t* out, JDIMENSION width, bool inverted, bool gray) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const uint8_t r = Scale255(c, k), g = Scale255(m, k), b = Scale255(y, k);
        if (gray) {
            // libjpeg's own weights for RGB to luminance, 16-bit fixed point.
            const auto l =
                static_cast<uint8_t>((r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16);
            out[0] = out[1] = out[2] = l;
        } else {
            out[0] = b;
            out[1] = g;
            out[2] = r;
        }
    }
}

struct TRowWriter {
    uint8_t* Top = nullptr;
    ptrdiff_t Step = 0;
    JSAMPLE* CmykRow = nullptr; // set for CMYK output, converted row by row
    bool Inverted = false;
    bool Gray = false;

    // Rows written by some pass so far: the ones below stay to be whitened.
    JDIMENSION Reached = 0;

    // Reads the pass's rows top to bottom, one per call. Runs inside Protect.
    void Run(jpeg_decompress_struct& info) {
        while (info.output_scanline < info.output_height) {
            const JDIMENSION y = info.output_scanline;
            uint8_t* target = Top + Step * static_cast<ptrdiff_t>(y);
            JSAMPROW row = CmykRow ? CmykRow : target;
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                break;
            if (CmykRow)
                CmykToBgr(CmykRow, target, info.output_width, Inverted, Gray);
            Reached = std::max(Reached, y + 1);
        }
    }
};

void TakePalette(const jpeg_decompress_struct& info, TBitmap& bitmap) {
    TPalette palette(static_cast<size_t>(info.actual_number_of_colors));
    const bool gray = info.out_color_components == 1;
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i].Red = info.colormap[0][i];
        palette[i].Green = gray ? info.colormap[0][i] : info.colormap[1][i];
        palette[i].Blue = gray ? info.colormap[0][i] : info.colormap[2][i];
    }
    bitmap.SetPalette(palette);
}

uint64_t BitmapBytes(const jpeg_decompress_struct& info, bool eightBit) {
    const TPixelFormat format = eightBit ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    return uint64_t(TBitmap::RowBytesFor(format, int(info.output_width))) * info.output_height;
}

// Bytes the decode would need: the bitmap, plus libjpeg's whole-image buffers: the
// coefficients of a file of several scans, and the output samples a two-pass colour
// quantization reads twice (its rows rounded up to a strip of at most four).
uint64_t NeededBytes(const jpeg_decompress_struct& info, bool eightBit, bool multiScan,
                     bool twoPass) {
    uint64_t bytes = BitmapBytes(info, eightBit);
    if (multiScan)
        for (int ci = 0; ci < info.num_components; ++ci)
            bytes += uint64_t(info.comp_info[ci].width_in_blocks) *
                     info.comp_info[ci].height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
    if (twoPass)
        bytes += uint64_t(info.output_width) * 3 * ((uint64_t(info.output_height) + 3) / 4 * 4);
    return bytes;
}

} // namespace

TJPEGOutcome CheckJPEGSignature(const uint8_t* Data, size_t Size) {
    // libjpeg itself reads two bytes and wants 0xFF 0xD8; a shorter file fails the same way.
    TJPEGOutcome out;
    if (Size > 0 && (Size < 2 || Data[0] != 0xFF || Data[1] != 0xD8)) {
        out.Fault = TJPEGFault::Library;
        out.Code = JERR_NO_SOI;
    }
    return out;
}

uint64_t JPEGDecodeBound() {
    return std::min(MaxJPEGBitmapBytes, GraphicMemoryLimit());
}

TJPEGFault JPEGSizeFault(const TJPEGCost& Cost, uint64_t Bound) {
    if (Cost.NeededBytes > Bound || Cost.BitmapBytes > MaxJPEGBitmapBytes)
        return TJPEGFault::TooLarge;
    if (Cost.Blocks <= MaxJPEGFreeBlocks || (Cost.Arithmetic && Cost.Complete))
        return TJPEGFault::None;
    return Cost.Blocks / 8 <= Cost.DataBytes ? TJPEGFault::None : TJPEGFault::Incomplete;
}

bool JPEGFindEnd(const uint8_t* Data, size_t Size, size_t& At) {
    while (At < Size) {
        const auto* mark = static_cast<const uint8_t*>(std::memchr(Data + At, 0xFF, Size - At));
        if (!mark) {
            At = Size;
            return false;
        }
        At = size_t(mark - Data);
        if (At + 1 >= Size)
            return false; // the marker's code is still to come
        const uint8_t code = Data[At + 1];
        if (code == 0xFF) {
            ++At; // fill byte before a marker
        } else if (code == 0x00 || code == 0x01 || code == 0xD8 ||
                   (code >= JPEG_RST0 && code <= JPEG_RST0 + 7)) {
            At += 2; // a stuffed 0xFF in the data, or a marker without a segment
        } else if (code == JPEG_EOI) {
            return true;
        } else {
            // A marker segment (tables, a scan's header, a comment): skipped by its length.
            if (At + 4 > Size)
                return false; // its length is still to come
            At += 2 + ((size_t(Data[At + 2]) << 8) | Data[At + 3]);
        }
    }
    return false;
}

size_t JPEGDataEnd(const uint8_t* Data, size_t Size, size_t From, bool& Complete) {
    size_t at = From;
    Complete = JPEGFindEnd(Data, Size, at);
    return Complete ? at : Size;
}

TJPEGOutcome ReadJPEGHeader(const uint8_t* Data, size_t Size, TJPEGHeader& Header) {
    TSession s(Data, Size);
    if (!s.Create() || !s.Protect([&] { jpeg_read_header(&s.Info, TRUE); }))
        return s.Fault();
    Header.Width = static_cast<int>(s.Info.image_width);
    Header.Height = static_cast<int>(s.Info.image_height);
    Header.GrayScale = s.Info.jpeg_color_space == JCS_GRAYSCALE;
    Header.Progressive = s.Info.progressive_mode != 0;
    return {};
}

TJPEGOutcome DecodeJPEG(const uint8_t* Data, size_t Size, const TJPEGDecodeOptions& Options,
                        TBitmap& Bitmap, const std::atomic<bool>* Cancel, uint64_t Bound) {
    Bound = Bound ? std::min(Bound, JPEGDecodeBound()) : JPEGDecodeBound();
    TSession s(Data, Size);
    s.Progress.Cancel = Cancel;
    jpeg_decompress_struct& info = s.Info;
    if (!s.Create() || !s.Protect([&] { jpeg_read_header(&info, TRUE); }))
        return s.Fault();

    uint64_t blocks = 0;
    for (int ci = 0; ci < info.num_components; ++ci)
        blocks +=
            uint64_t(info.comp_info[ci].width_in_blocks) * info.comp_info[ci].height_in_blocks;
    s.Progress.BlockBudget = blocks * MaxJPEGScanPasses;

    // Parameters from the options.
    info.scale_num = 1;
    info.scale_denom = 1u << Options.ScaleShift;
    info.do_block_smoothing = Options.Smoothing ? TRUE : FALSE;
    // CMYK and YCCK come out as CMYK and are converted here; libjpeg cannot quantize them.
    const bool cmyk = info.out_color_space == JCS_CMYK;
    if (Options.GrayScale && !cmyk)
        info.out_color_space = JCS_GRAYSCALE;
    // Two components, or five: asked for RGB, libjpeg refuses them with its own error.
    if (info.out_color_space == JCS_UNKNOWN)
        info.out_color_space = JCS_RGB;
    const bool quantize = !cmyk && (Options.EightBit || info.out_color_space == JCS_GRAYSCALE);
    if (quantize) {
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = 236;
    }
    if (Options.BestSpeed) {
        info.dct_method = JDCT_IFAST;
        info.two_pass_quantize = FALSE;
        info.dither_mode = JDITHER_ORDERED;
    }
    // Straight into the bitmap's blue, green, red order.
    if (!quantize && info.out_color_space == JCS_RGB)
        info.out_color_space = JCS_EXT_BGR;

    bool multiScan = false;
    if (!s.Protect([&] { multiScan = jpeg_has_multiple_scans(&info); }))
        return s.Fault();
    const bool buffered = Options.ProgressiveDisplay && multiScan;
    const J_DCT_METHOD notedDct = info.dct_method;
    const boolean notedTwoPass = info.two_pass_quantize;
    const J_DITHER_MODE notedDither = info.dither_mode;
    if (buffered) {
        info.enable_2pass_quant = notedTwoPass;
        info.dct_method = JDCT_IFAST;
        info.two_pass_quantize = FALSE;
        info.dither_mode = JDITHER_ORDERED;
        info.buffered_image = TRUE;
    }

    if (!s.Protect([&] { jpeg_calc_output_dimensions(&info); }))
        return s.Fault();
    TJPEGOutcome out;
    out.OutputWidth = static_cast<int>(info.output_width);
    out.OutputHeight = static_cast<int>(info.output_height);
    // The data: what libjpeg has not taken of the file yet, up to the end-of-image marker.
    TJPEGCost cost;
    cost.Blocks = blocks;
    cost.BitmapBytes =
        uint64_t(TBitmap::RowBytesFor(TPixelFormat::pf24bit, int(info.image_width))) *
        info.image_height;
    const bool twoPass = quantize && info.out_color_components == 3 && notedTwoPass;
    cost.NeededBytes = NeededBytes(info, quantize, multiScan, twoPass);
    const size_t consumed =
        s.Source.Position - std::min(s.Source.Position, info.src->bytes_in_buffer);
    const size_t from = std::min(Size, consumed);
    cost.DataBytes = JPEGDataEnd(Data, Size, from, cost.Complete) - from;
    cost.Arithmetic = info.arith_code != 0;
    out.Fault = JPEGSizeFault(cost, Bound);
    if (out.Fault != TJPEGFault::None)
        return out;

    // libjpeg's buffers and the bitmap together within the bound.
    s.LimitMemory(Bound - BitmapBytes(info, quantize));
    const TPixelFormat format = quantize ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    if (!s.Protect([&] { jpeg_start_decompress(&info); })) {
        TJPEGOutcome fault = s.Fault();
        fault.OutputWidth = out.OutputWidth;
        fault.OutputHeight = out.OutputHeight;
        return fault;
    }
    if (info.output_components != (quantize ? 1 : cmyk ? 4 : 3)) {
        out.Fault = TJPEGFault::Library;
        out.Code = JERR_CONVERSION_NOTIMPL;
        return out;
    }
    // Every row is written or whitened below, so the bitmap skips its white fill.
    if (!Bitmap.TrySetSize(format, out.OutputWidth, out.OutputHeight, false)) {
        out.Fault = TJPEGFault::OutOfMemory;
        return out;
    }
    out.Sized = true;
    const TPixelsPrefault prefault(Bitmap);

    std::unique_ptr<JSAMPLE[]> cmykRow;
    if (cmyk) {
        cmykRow.reset(new (std::nothrow) JSAMPLE[size_t(info.output_width) * 4]);
        if (!cmykRow) {
            Bitmap.WhitenRows(0, out.OutputHeight);
            out.Fault = TJPEGFault::OutOfMemory;
            return out;
        }
    }
    TRowWriter writer;
    if (!Bitmap.Empty()) {
        writer.Top = Bitmap.ScanLine(0);
        writer.Step = Bitmap.RowStep();
    }
    writer.CmykRow = cmykRow.get();
    writer.Inverted = info.saw_Adobe_marker != 0;
    writer.Gray = Options.GrayScale;

    auto fail = [&] {
        Bitmap.WhitenRows(int(writer.Reached), out.OutputHeight);
        TJPEGOutcome fault = s.Fault();
        fault.OutputWidth = out.OutputWidth;
        fault.OutputHeight = out.OutputHeight;
        fault.Sized = true;
        fault.PaletteSet = out.PaletteSet;
        Bitmap.MarkChanged();
        return fault;
    };

    bool finalTwoPass = false;
    if (buffered) {
        int shown = 0;
        const bool ok = s.Protect([&] {
            while (jpeg_consume_input(&info) != JPEG_REACHED_EOI) {
                // libjpeg consults the monitor only while it outputs; count the scans here.
                ProgressMonitor(reinterpret_cast<j_common_ptr>(&info));
                if (shown == MaxJPEGPreviewPasses)
                    continue;
                ++shown;
                jpeg_start_output(&info, info.input_scan_number);
                if (s.Progress.Pub.completed_passes == 0 && info.colormap && quantize) {
                    TakePalette(info, Bitmap);
                    out.PaletteSet = true;
                }
                writer.Run(info);
                jpeg_finish_output(&info);
            }
            info.dct_method = notedDct;
            info.dither_mode = notedDither;
            if (notedTwoPass) {
                info.two_pass_quantize = TRUE;
                info.colormap = nullptr;
            }
            jpeg_start_output(&info, info.input_scan_number);
        });
        if (!ok)
            return fail();
        finalTwoPass = notedTwoPass && quantize && info.out_color_components == 3;
    }
    // A file cut before its first scan gives no intermediate pass to take the palette from.
    if (info.colormap && quantize && (!buffered || finalTwoPass || !out.PaletteSet)) {
        TakePalette(info, Bitmap);
        out.PaletteSet = true;
    }
    const bool ok = s.Protect([&] {
        writer.Run(info);
        if (buffered)
            jpeg_finish_output(&info);
        jpeg_finish_decompress(&info);
    });
    if (!ok)
        return fail();
    Bitmap.WhitenRows(int(writer.Reached), out.OutputHeight);
    Bitmap.MarkChanged();
    return out;
}
