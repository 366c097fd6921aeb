// SPDX-License-Identifier: MIT
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

uint64_t NextStamp() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Read by the decoding-ahead worker too.
std::atomic<uint64_t> MemoryLimitOverride{0};

} // namespace

uint64_t GraphicMemoryLimit() {
    if (const uint64_t limit = MemoryLimitOverride.load(std::memory_order_relaxed))
        return limit;
    static const uint64_t physical = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return uint64_t{1} << 32; // 4 GiB when the system will not say
        return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    }();
    return physical / 4;
}

void SetGraphicMemoryLimit(uint64_t Bytes) {
    MemoryLimitOverride.store(Bytes, std::memory_order_relaxed);
}

namespace {

// Pixels of this size and more are mapped in whole huge pages where the system offers them.
// A photograph's bitmap is tens of megabytes written once, row after row: in 4 KiB pages its
// first writes cost a fault each (some eighteen thousand for 24 megapixels), which took a
// tenth of a decode; in 2 MiB pages they cost a few dozen.
constexpr uint64_t HugePage = uint64_t{2} << 20;
// Under AddressSanitizer every bitmap stays on the heap, where overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
#define PICTAVO_PIXELS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTAVO_PIXELS_ON_HEAP 1
#endif
#endif
#ifdef PICTAVO_PIXELS_ON_HEAP
constexpr bool MapsPixels(uint64_t /*Bytes*/) { return false; }
#else
constexpr bool MapsPixels(uint64_t Bytes) {
    return Bytes >= 4 * HugePage && Bytes <= SIZE_MAX - HugePage;
}
#endif

} // namespace

namespace {

// Freed mapped pixels, kept for the next bitmap of about their size. A photograph's pixels
// are tens of megabytes: mapping them afresh costs a page fault (and the system's zeroing) per
// page at the first write, and giving them back costs an unmap; a viewer stepping through a
// camera's pictures asks for the same size again and again. At most one spare is kept, and
// only while fewer than two mapped bitmaps are in use, so that the spare and the bitmaps in
// use together never hold more than two such bitmaps would; and only up to a camera's size
// (a 64-megapixel picture at 32 bits), so that stepping from a huge picture to small ones does
// not leave its memory held for a size that may never come again.
class TSparePixels {
  public:
    // Pixels for a mapping of Length bytes: the spare when its length fits, else nullptr
    // (a spare that does not fit is given back). Counts the mapping as in use either way.
    uint8_t* Take(size_t Length, size_t& Taken) {
        uint8_t* unfit = nullptr;
        size_t unfitLength = 0;
        uint8_t* bits = nullptr;
        {
            std::lock_guard lock(FLock);
            ++FInUse;
            if (FBits && FLength >= Length && FLength - Length <= Length / 2) {
                bits = std::exchange(FBits, nullptr);
                Taken = std::exchange(FLength, 0);
            } else if (FBits) {
                unfit = std::exchange(FBits, nullptr);
                unfitLength = std::exchange(FLength, 0);
            }
        }
        if (unfit)
            ::munmap(unfit, unfitLength);
        return bits;
    }
    // A mapping that could not be made after Take.
    void Failed() {
        std::lock_guard lock(FLock);
        --FInUse;
    }
    // Keeps freed pixels as the spare, or gives them back.
    void Give(uint8_t* Bits, size_t Length) {
        {
            std::lock_guard lock(FLock);
            --FInUse;
            if (!FBits && FInUse < 2 && Length <= MaxLength) {
                FBits = Bits;
                FLength = Length;
                return;
            }
        }
        ::munmap(Bits, Length);
    }
    void Clear() {
        uint8_t* bits = nullptr;
        size_t length = 0;
        {
            std::lock_guard lock(FLock);
            bits = std::exchange(FBits, nullptr);
            length = std::exchange(FLength, 0);
        }
        if (bits)
            ::munmap(bits, length);
    }
    size_t Length() const {
        std::lock_guard lock(FLock);
        return FLength;
    }

    static constexpr size_t MaxLength = size_t{256} << 20;

  private:
    mutable std::mutex FLock;
    uint8_t* FBits = nullptr;
    size_t FLength = 0;
    int FInUse = 0; // mappings handed out and not yet given back
};

TSparePixels& Spare() {
    static TSparePixels spare;
    return spare;
}

} // namespace

void ReleaseSparePixels() {
    Spare().Clear();
}

uint64_t SparePixelBytes() {
    return Spare().Length();
}

bool LargePixelsMapped() {
    return MapsPixels(8 * HugePage);
}

void TPixelsFree::operator()(uint8_t* Bits) const {
    if (Mapped)
        Spare().Give(Bits, Mapped);
    else
        delete[] Bits;
}

std::unique_ptr<uint8_t[], TPixelsFree> TBitmap::AllocatePixels(uint64_t Bytes) {
    if (MapsPixels(Bytes)) {
        const size_t length = static_cast<size_t>((Bytes + HugePage - 1) & ~(HugePage - 1));
        size_t taken = 0;
        if (uint8_t* bits = Spare().Take(length, taken))
            return {bits, TPixelsFree{taken}};
        // Over-map by a huge page and trim, so the pixels start on a huge-page boundary.
        void* raw = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            Spare().Failed();
            return {nullptr, TPixelsFree{}};
        }
        const auto start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t(HugePage - 1);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        if (const uintptr_t tail = start + length + HugePage - (aligned + length))
            ::munmap(reinterpret_cast<void*>(aligned + length), tail);
        auto* bits = reinterpret_cast<uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
        ::madvise(bits, length, MADV_HUGEPAGE); // a hint: without it the pages are small
#endif
        return {bits, TPixelsFree{length}};
    }
    return {new (std::nothrow) uint8_t[Bytes], TPixelsFree{}};
}

TPixelsPrefault::TPixelsPrefault(TBitmap& Bitmap) {
#ifdef MADV_POPULATE_WRITE
    uint8_t* const bits = Bitmap.FBits.get();
    const size_t length = std::min(Bitmap.FBits.get_deleter().Mapped,
                                   static_cast<size_t>(Bitmap.FHeight) * Bitmap.FRowBytes);
    if (!bits || length == 0)
        return;
    // Rows lie bottom-up: the top row, written first, is at the end of the storage. Pages
    // already there (a spare's) cost only a look at the page tables.
    FThread = std::thread([this, bits, length] {
        for (size_t end = length; end > 0 && !FStop.load(std::memory_order_relaxed);) {
            const size_t begin = end > HugePage ? end - HugePage : 0;
            if (::madvise(bits + begin, end - begin, MADV_POPULATE_WRITE) != 0)
                return; // not known to this system, or no memory: the writing faults them
            end = begin;
        }
    });
#else
    (void)Bitmap;
#endif
}

TPixelsPrefault::~TPixelsPrefault() {
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

TBitmap::TBitmap() : FStamp(NextStamp()) {}

TBitmap::~TBitmap() = default;

size_t TBitmap::RowBytesFor(TPixelFormat Format, int Width) {
    const size_t bytes = static_cast<size_t>(Width) * (Format == TPixelFormat::pf8bit ? 1 : 3);
    return (bytes + 3) & ~size_t{3};
}

bool TBitmap::TrySetSize(TPixelFormat Format, int Width, int Height, bool White) {
    FBits.reset();
    FWidth = FHeight = 0;
    FRowBytes = 0;
    FPixelFormat = Format;
    MarkChanged();
    if (Width < 0 || Height < 0)
        return false;
    if (Width == 0 || Height == 0)
        return true;
    const size_t rowBytes = RowBytesFor(Format, Width);
    const uint64_t total = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(Height);
    if (total > GraphicMemoryLimit())
        return false;
    auto pixels = AllocatePixels(total);
    if (!pixels)
        return false;
    uint8_t* bits = pixels.get();
    // The padding at the end of each row stays zero.
    const size_t used = static_cast<size_t>(Width) * (Format == TPixelFormat::pf8bit ? 1 : 3);
    if (used < rowBytes)
        for (size_t y = 0; y < static_cast<size_t>(Height); ++y)
            std::memset(bits + y * rowBytes + used, 0, rowBytes - used);
    FBits = std::move(pixels);
    FWidth = Width;
    FHeight = Height;
    FRowBytes = rowBytes;
    // Rows nobody writes show white.
    if (White)
        WhitenRows(0, Height);
    return true;
}

void TBitmap::WhitenRows(int From, int To) {
    From = std::max(From, 0);
    To = std::min(To, FHeight);
    const size_t used =
        static_cast<size_t>(FWidth) * (FPixelFormat == TPixelFormat::pf8bit ? 1 : 3);
    for (int y = From; y < To; ++y)
        std::memset(ScanLine(y), 0xFF, used);
}

void TBitmap::SetSize(TPixelFormat Format, int Width, int Height) {
    if (!TrySetSize(Format, Width, Height))
        throw EOutOfMemory();
}

uint8_t* TBitmap::ScanLine(int Y) {
    MarkChanged();
    return const_cast<uint8_t*>(std::as_const(*this).ScanLine(Y));
}

const uint8_t* TBitmap::ScanLine(int Y) const {
    if (Y < 0 || Y >= FHeight)
        throw EInvalidGraphic("Scan line index out of range");
    return FBits.get() + static_cast<size_t>(FHeight - 1 - Y) * FRowBytes;
}

const TPalette* TBitmap::Palette() const {
    return FPixelFormat == TPixelFormat::pf8bit && !FPalette.empty() ? &FPalette : nullptr;
}

void TBitmap::SetPalette(const TPalette& Colors) {
    FPalette = Colors;
    if (FPalette.size() > 256)
        FPalette.resize(256);
    MarkChanged();
}

void TBitmap::MarkChanged() {
    FStamp = NextStamp();
    FAhead.reset();
}

void TBitmap::SetStretchedAhead(std::unique_ptr<TStretchCache> Ahead) {
    FAhead = std::move(Ahead);
}

void TBitmap::Draw(TCanvas& Canvas, const TRect& Rect) {
    Canvas.StretchBlt(Rect, *this);
}

std::unique_ptr<TGraphic> TBitmap::NewInstance() const {
    return std::make_unique<TBitmap>();
}

void TBitmap::Assign(const TGraphic& Source) {
    const auto* src = dynamic_cast<const TBitmap*>(&Source);
    if (!src) {
        TGraphic::Assign(Source);
        return;
    }
    if (src == this)
        return;
    SetSize(src->FPixelFormat, src->FWidth, src->FHeight);
    if (src->FBits)
        std::memcpy(FBits.get(), src->FBits.get(), FRowBytes * static_cast<size_t>(FHeight));
    FPalette = src->FPalette;
    FTransparent = src->FTransparent;
    Changed(this);
}
