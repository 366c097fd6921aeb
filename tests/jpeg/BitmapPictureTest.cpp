// SPDX-License-Identifier: MIT
// The layer's bitmap and picture.

#include "jpegview/JPEGGlue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"
#include "support/PhotoMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(Bitmap, RowsAreAlignedBottomUpAndWhite) {
    struct {
        TPixelFormat Format;
        int Width;
        size_t RowBytes;
        size_t Used;
    } const cases[] = {
        {TPixelFormat::pf24bit, 5, 16, 15},
        {TPixelFormat::pf24bit, 4, 12, 12},
        {TPixelFormat::pf8bit, 5, 8, 5},
        {TPixelFormat::pf8bit, 1, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        TBitmap b;
        b.SetSize(c.Format, c.Width, 3);
        ASSERT_EQ(b.RowBytes(), c.RowBytes);
        EXPECT_EQ(b.RowStep(), -ptrdiff_t(c.RowBytes));
        // The top row lies last in memory.
        EXPECT_EQ(b.ScanLine(0) - b.ScanLine(2), ptrdiff_t(2 * c.RowBytes));
        for (int y = 0; y < 3; ++y)
            for (size_t i = 0; i < c.RowBytes; ++i)
                EXPECT_EQ(b.ScanLine(y)[i], i < c.Used ? 0xFF : 0x00) << y << "," << i;
    }
}

// A decoder sizes the bitmap without the white fill and whitens what it did not reach.
TEST(Bitmap, WhitenRowsCoversOnlyThePixelsOfThoseRows) {
    TBitmap b;
    ASSERT_TRUE(b.TrySetSize(TPixelFormat::pf24bit, 3, 4, false));
    for (int y = 0; y < 4; ++y)
        std::fill_n(b.ScanLine(y), 9, uint8_t(y));
    b.WhitenRows(2, 9);
    for (int y = 0; y < 4; ++y)
        for (size_t i = 0; i < b.RowBytes(); ++i)
            EXPECT_EQ(b.ScanLine(y)[i], i >= 9 ? 0 : y >= 2 ? 0xFF : y) << y << "," << i;
}

// Large enough for its pixels to be mapped from the system (and kept as the spare when freed):
// 1501 x 2000 at 24 bits, rows of 4503 bytes and one of padding, about 9 MB.
constexpr int LargeWidth = 1501;
constexpr int LargeHeight = 2000;

// Leaves the pixels of a large bitmap, padding included, full of a value no picture fills
// them with, and frees it: its storage becomes the spare.
void LeaveGarbageSpare() {
    ReleaseSparePixels();
    TBitmap old;
    ASSERT_TRUE(old.TrySetSize(TPixelFormat::pf24bit, LargeWidth, LargeHeight, false));
    for (int y = 0; y < LargeHeight; ++y)
        std::memset(old.ScanLine(y), 0x55, old.RowBytes());
}

// Storage freed by one photograph's bitmap is the next one's: it holds the old pixels, which
// no new bitmap may show.
TEST(Bitmap, TheNextLargeBitmapTakesTheFreedStorageAndShowsNoneOfItsPixels) {
    if (!LargePixelsMapped())
        GTEST_SKIP() << "in this build every bitmap's pixels come from the heap";
    LeaveGarbageSpare();
    ASSERT_GE(SparePixelBytes(), uint64_t(LargeWidth * 3 + 1) * LargeHeight);
    // The freed storage starts where the old bitmap's bottom row lay.
    const uint8_t* before = nullptr;
    {
        TBitmap probe;
        ASSERT_TRUE(probe.TrySetSize(TPixelFormat::pf24bit, LargeWidth, LargeHeight, false));
        before = probe.ScanLine(LargeHeight - 1);
        EXPECT_EQ(SparePixelBytes(), 0u) << "the spare was taken";
        EXPECT_EQ(before[0], 0x55) << "not the freed storage";
    }
    TBitmap white;
    white.SetSize(TPixelFormat::pf24bit, LargeWidth, LargeHeight);
    EXPECT_EQ(white.ScanLine(LargeHeight - 1), before);
    size_t wrong = 0;
    for (int y = 0; y < LargeHeight; ++y) {
        const uint8_t* row = white.ScanLine(y);
        for (size_t i = 0; i < white.RowBytes(); ++i)
            wrong += row[i] != (i < size_t(LargeWidth) * 3 ? 0xFF : 0x00);
    }
    EXPECT_EQ(wrong, 0u) << "bytes left from the freed bitmap";
}

// A decode writes every row it reaches and whitens the rest: a file cut short, and a decode
// stopped before its first row, give the same bitmap on fresh storage and on storage full of
// an old picture.
TEST(Bitmap, ADecodeGivesTheSameBitmapOnFreedStorage) {
    if (!LargePixelsMapped())
        GTEST_SKIP() << "in this build every bitmap's pixels come from the heap";
    std::vector<uint8_t> whole = MakePhotoJpeg(LargeWidth, LargeHeight);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    const struct {
        const char* Name;
        const std::vector<uint8_t>& Bytes;
        bool Cancelled;
    } cases[] = {{"cut short", cut, false}, {"stopped before its first row", whole, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::atomic<bool> cancel{c.Cancelled};
        ReleaseSparePixels();
        TBitmap fresh;
        const TJPEGOutcome first = DecodeJPEG(c.Bytes.data(), c.Bytes.size(), {}, fresh, &cancel);
        EXPECT_EQ(first.Fault, c.Cancelled ? TJPEGFault::Cancelled : TJPEGFault::None);
        ASSERT_EQ(fresh.Height(), LargeHeight);
        LeaveGarbageSpare();
        TBitmap reused;
        DecodeJPEG(c.Bytes.data(), c.Bytes.size(), {}, reused, &cancel);
        EXPECT_EQ(SparePixelBytes(), 0u) << "the decode did not take the freed storage";
        ASSERT_EQ(reused.RowBytes(), fresh.RowBytes());
        ASSERT_EQ(reused.Height(), LargeHeight);
        int differing = 0;
        for (int y = 0; y < LargeHeight; ++y)
            differing += std::memcmp(fresh.ScanLine(y), reused.ScanLine(y), fresh.RowBytes()) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ";
    }
}

// At most one spare, and only while fewer than two large bitmaps are in use: the spare and
// the bitmaps in use never hold more than two of them would (or than those in use).
TEST(Bitmap, ASpareIsKeptOnlyBesideFewerThanTwoLargeBitmaps) {
    if (!LargePixelsMapped())
        GTEST_SKIP() << "in this build every bitmap's pixels come from the heap";
    ReleaseSparePixels();
    std::unique_ptr<TBitmap> in[3];
    for (auto& b : in) {
        b = std::make_unique<TBitmap>();
        ASSERT_TRUE(b->TrySetSize(TPixelFormat::pf24bit, LargeWidth, LargeHeight, false));
    }
    in[0].reset();
    EXPECT_EQ(SparePixelBytes(), 0u) << "kept beside two in use";
    in[1].reset();
    EXPECT_GT(SparePixelBytes(), 0u) << "given back beside one in use";
    in[2].reset();
    EXPECT_GT(SparePixelBytes(), 0u);
    // A bitmap larger than the spare gets storage of its own; the spare is given back.
    TBitmap larger;
    ASSERT_TRUE(larger.TrySetSize(TPixelFormat::pf24bit, LargeWidth, LargeHeight * 3 / 2, false));
    EXPECT_EQ(SparePixelBytes(), 0u);
}

// A huge picture's storage is given back when it is freed, not kept for a size that may never
// come again (a viewer stepping on to small pictures would hold it all the while). Untouched
// mapped pages cost no memory, so the test does not either.
TEST(Bitmap, TheStorageOfAHugeBitmapIsNotKeptAsTheSpare) {
    if (!LargePixelsMapped())
        GTEST_SKIP() << "in this build every bitmap's pixels come from the heap";
    const struct {
        int Height;
        bool Kept;
    } cases[] = {{5000, true}, {6000, false}}; // 16384 wide: 234 MiB and 281 MiB
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Height);
        ReleaseSparePixels();
        {
            TBitmap huge;
            ASSERT_TRUE(huge.TrySetSize(TPixelFormat::pf24bit, 16384, c.Height, false));
        }
        EXPECT_EQ(SparePixelBytes() > 0, c.Kept);
    }
    ReleaseSparePixels();
}

TEST(Bitmap, SizeBeyondTheMemoryLimitIsRefused) {
    SetGraphicMemoryLimit(1000);
    TBitmap b;
    EXPECT_THROW(b.SetSize(TPixelFormat::pf24bit, 20, 20), EOutOfMemory);
    EXPECT_TRUE(b.Empty());
    EXPECT_NO_THROW(b.SetSize(TPixelFormat::pf24bit, 10, 10));
    SetGraphicMemoryLimit(0);
    EXPECT_GE(GraphicMemoryLimit(), uint64_t{1} << 26);
}

TEST(Bitmap, AssignCopiesPixelsAndPalette) {
    TBitmap a;
    a.SetSize(TPixelFormat::pf8bit, 3, 2);
    a.ScanLine(1)[2] = 7;
    a.SetPalette({{1, 2, 3}, {4, 5, 6}});
    TBitmap b;
    b.Assign(a);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(b.ScanLine(1)[2], 7);
    ASSERT_NE(b.Palette(), nullptr);
    EXPECT_EQ(*b.Palette(), *a.Palette());
    EXPECT_NE(b.Stamp(), a.Stamp());
}

// A graphic that counts its instances, to see which ones a picture makes and frees.
class TCountedGraphic : public TGraphic {
  public:
    static inline int Alive = 0;
    TCountedGraphic() { ++Alive; }
    ~TCountedGraphic() override { --Alive; }
    int Width() const override { return FSize; }
    int Height() const override { return FSize; }
    bool Empty() const override { return false; }
    void Draw(TCanvas&, const TRect&) override {}
    std::unique_ptr<TGraphic> NewInstance() const override {
        return std::make_unique<TCountedGraphic>();
    }
    void Assign(const TGraphic& Source) override {
        FSize = dynamic_cast<const TCountedGraphic&>(Source).FSize;
    }
    const char* ClassName() const override { return "TCountedGraphic"; }
    void SetSize(int s) {
        FSize = s;
        Changed(this);
    }

  private:
    int FSize = 0;
};

TEST(Picture, AssignedGraphicBecomesItsOwnCopy) {
    TCountedGraphic source;
    source.SetSize(12);
    TPicture picture;
    std::vector<TObject*> senders;
    picture.OnChange = [&](TObject* s) { senders.push_back(s); };

    picture.Assign(&source);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_NE(picture.Graphic(), &source);
    EXPECT_NE(dynamic_cast<TCountedGraphic*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 12);
    EXPECT_EQ(TCountedGraphic::Alive, 2);
    EXPECT_EQ(senders, std::vector<TObject*>{&picture});

    // The held graphic's change reaches the picture's listener, sent by the picture.
    static_cast<TCountedGraphic*>(picture.Graphic())->SetSize(5);
    EXPECT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders.back(), &picture);
    // The source is not connected.
    source.SetSize(3);
    EXPECT_EQ(senders.size(), 2u);

    picture.Assign(&source);
    EXPECT_EQ(TCountedGraphic::Alive, 2) << "the previous copy is freed";
    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(TCountedGraphic::Alive, 1);
    EXPECT_EQ(senders.size(), 4u);
}

TEST(Picture, GraphicOfAnotherClassIsRefused) {
    TBitmap bitmap;
    TCountedGraphic other;
    EXPECT_THROW(bitmap.Assign(other), EConvertError);
}

} // namespace
