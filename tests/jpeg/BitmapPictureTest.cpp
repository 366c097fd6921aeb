// SPDX-License-Identifier: MIT
// The layer's bitmap and picture.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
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
