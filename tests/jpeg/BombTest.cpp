// SPDX-License-Identifier: MIT
// Files made to cost memory or time: a header promising more pixels than the data can carry
// is refused before anything is allocated, while big real pictures, flat ones and cut ones
// still show; a file that is not a JPEG is refused after its first bytes.

#include "JPEGFixtures.h"
#include "jpegview/JPEGImage.h"
#include "platform/graphics/Streams.h"
#include "support/PhotoMaker.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
// jpeglib.h must come first.
#include <jerror.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Writes a photograph-like picture or a single colour made by the shared maker.
std::string WriteJPEG(const std::string& name, int width, int height, TPhotoKind kind,
                      bool progressive = false) {
    const std::vector<uint8_t> bytes = MakePhotoJpeg(width, height, kind, progressive);
    std::string path = ::testing::TempDir() + "pictavo-" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = ::testing::TempDir() + "pictavo-" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Loads and decodes as the picture control does; the error's message, or "".
std::string Decode(TJPEGImage& jpeg, const std::vector<uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    try {
        jpeg.LoadFromStream(stream);
        jpeg.DIBNeeded();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(Bombs, HeadersPromisingMoreThanTheDataCarriesAreRefused) {
    const std::vector<uint8_t> baseline = ReadFileBytes(FixturePath("restart.jpg"));
    const std::vector<uint8_t> progressive = ReadFileBytes(FixturePath("progressive.jpg"));
    struct {
        const char* Name;
        const std::vector<uint8_t>& Source;
        int Width, Height;
        TJPEGScale Scale;
        bool ProgressiveDisplay;
        const char* Message;
    } const cases[] = {
        {"30000", baseline, 30000, 30000, jsFullSize, false,
         "JPEG image too large (30000 x 30000 pixels)"},
        {"20000", baseline, 20000, 20000, jsFullSize, false,
         "JPEG image too large (20000 x 20000 pixels)"},
        {"45000", baseline, 45000, 45000, jsFullSize, false,
         "JPEG image too large (45000 x 45000 pixels)"},
        // The data must carry every block, whatever the output scale.
        {"30000 at an eighth", baseline, 30000, 30000, jsEighth, false,
         "JPEG image too large (3750 x 3750 pixels)"},
        {"30000 progressive", progressive, 30000, 30000, jsFullSize, false,
         "JPEG image too large (30000 x 30000 pixels)"},
        {"30000 progressive display", progressive, 30000, 30000, jsFullSize, true,
         "JPEG image too large (30000 x 30000 pixels)"},
        // One row of 16 x 16 cells (1,536 blocks at 4:2:0) over the floor.
        {"just over the floor", baseline, 4096, 1376, jsFullSize, false,
         "JPEG image too large (4096 x 1376 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage jpeg;
        jpeg.SetScale(c.Scale);
        jpeg.SetProgressiveDisplay(c.ProgressiveDisplay);
        EXPECT_EQ(Decode(jpeg, WithFrameSize(c.Source, c.Width, c.Height)), c.Message);
        // Refused before the bitmap was sized.
        ASSERT_NE(jpeg.DecodedBitmap(), nullptr);
        EXPECT_TRUE(jpeg.DecodedBitmap()->Empty());
    }
}

// At the floor a header with almost no data still decodes: white where the data ends.
TEST(Bombs, PicturesUpToTheFloorShowWhateverTheirData) {
    const std::vector<uint8_t> baseline = ReadFileBytes(FixturePath("restart.jpg"));
    TJPEGImage jpeg;
    EXPECT_EQ(Decode(jpeg, WithFrameSize(baseline, 4096, 1360)), ""); // 130,560 blocks
    ASSERT_NE(jpeg.DecodedBitmap(), nullptr);
    EXPECT_EQ(jpeg.DecodedBitmap()->Width(), 4096);
    EXPECT_EQ(jpeg.DecodedBitmap()->Height(), 1360);
}

// Real pictures above the floor: a photograph, a flat one that compresses to almost
// nothing, and photographs cut at a tenth of their bytes, each decoded as libjpeg's own tool
// decodes it. One test each, since each costs seconds.
struct TRealPicture {
    const char* Name;
    int Width, Height;
    TPhotoKind Kind;
    bool Progressive;
    int CutPercent;
};

class BigRealPictures : public ::testing::TestWithParam<TRealPicture> {};

TEST_P(BigRealPictures, StillShow) {
    const TRealPicture& c = GetParam();
    std::string path = WriteJPEG(c.Name, c.Width, c.Height, c.Kind, c.Progressive);
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    if (c.CutPercent < 100) {
        bytes.resize(bytes.size() * size_t(c.CutPercent) / 100);
        path = WriteBytes(c.Name, bytes);
    }
    TJPEGImage jpeg;
    ASSERT_EQ(Decode(jpeg, bytes), "");
    ASSERT_NE(jpeg.DecodedBitmap(), nullptr);
    EXPECT_EQ(jpeg.DecodedBitmap()->Width(), c.Width);
    EXPECT_EQ(jpeg.DecodedBitmap()->Height(), c.Height);
    const TReferenceImage ref = DjpegBmp("", path);
    EXPECT_TRUE(BitmapBody(*jpeg.DecodedBitmap()) == ref.Body);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Bombs, BigRealPictures,
    ::testing::Values(
        TRealPicture{"photo-24mp.jpg", 6000, 4000, TPhotoKind::Photo, false, 100},
        TRealPicture{"flat-8000.jpg", 8000, 8000, TPhotoKind::Flat, false, 100},
        TRealPicture{"photo-24mp-cut.jpg", 6000, 4000, TPhotoKind::Photo, false, 10},
        TRealPicture{"photo-24mp-progressive-cut.jpg", 6000, 4000, TPhotoKind::Photo, true, 10},
        TRealPicture{"flat-8000-progressive.jpg", 8000, 8000, TPhotoKind::Flat, true, 100}),
    [](const ::testing::TestParamInfo<TRealPicture>& picture) {
        std::string name = picture.param.Name;
        name = name.substr(0, name.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// libjpeg's whole-image coefficient buffer of a progressive file counts with the bitmap.
TEST(Bombs, ProgressiveCoefficientsCountInTheMemoryLimit) {
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("progressive.jpg"));
    // 53 x 37: 160-byte rows, and 35 + 2 x 12 blocks of 64 two-byte coefficients.
    constexpr uint64_t needed = 160 * 37 + 59 * 128;
    struct {
        uint64_t Limit;
        bool ProgressiveDisplay;
        const char* Message;
    } const cases[] = {
        {needed - 1, false, "JPEG image too large (53 x 37 pixels)"},
        {needed - 1, true, "JPEG image too large (53 x 37 pixels)"},
        {needed, false, ""},
        {needed, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Limit);
        SetGraphicMemoryLimit(c.Limit);
        TJPEGImage jpeg;
        jpeg.SetProgressiveDisplay(c.ProgressiveDisplay);
        EXPECT_EQ(Decode(jpeg, bytes), c.Message);
    }
    SetGraphicMemoryLimit(0);
}

// A stream that counts what is read from it: Size bytes of Fill, after Start.
class TCountingStream : public TStream {
  public:
    TCountingStream(int64_t size, std::vector<uint8_t> start, uint8_t fill)
        : FSize(size), FStart(std::move(start)), FFill(fill) {}
    int64_t Size() const override { return FSize; }
    int64_t Read(void* Buffer, int64_t Count) override {
        const int64_t n = std::min(Count, FSize - FRead);
        auto* out = static_cast<uint8_t*>(Buffer);
        for (int64_t i = 0; i < n; ++i, ++FRead)
            out[i] = size_t(FRead) < FStart.size() ? FStart[size_t(FRead)] : FFill;
        return n;
    }
    int64_t BytesRead() const { return FRead; }

  private:
    int64_t FSize;
    std::vector<uint8_t> FStart;
    uint8_t FFill;
    int64_t FRead = 0;
};

TEST(NotAJpeg, RefusedAfterItsFirstBytes) {
    constexpr int64_t TwoGiB = int64_t{2} << 30;
    const std::vector<uint8_t> jpegBytes = ReadFileBytes(FixturePath("baseline-420.jpg"));
    const std::string notJpeg = "JPEG error #" + std::to_string(JERR_NO_SOI);
    struct {
        const char* Name;
        int64_t Size;
        std::vector<uint8_t> Start;
        const char* Message; // nullptr: the "not a JPEG" error
        int64_t Read;
    } const cases[] = {
        {"2 GiB of text", TwoGiB, {'H', 'e', 'l', 'l', 'o'}, nullptr, 2},
        {"2 GiB of zeros", TwoGiB, {}, nullptr, 2},
        {"one byte", 1, {0xFF}, nullptr, 1},
        {"marker backwards", 4000, {0xD8, 0xFF}, nullptr, 2},
        {"a JPEG", int64_t(jpegBytes.size()), jpegBytes, "", int64_t(jpegBytes.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage loaded, shown;
        loaded.LoadFromFile(FixturePath("progressive.jpg"));
        shown.Assign(loaded);
        TCountingStream stream(c.Size, c.Start, 0);
        std::string message;
        try {
            loaded.LoadFromStream(stream);
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.Message ? c.Message : notJpeg);
        EXPECT_EQ(stream.BytesRead(), c.Read);
        // The previous bytes were let go; only what was read is held.
        EXPECT_EQ(shown.DataUseCount(), 1);
        ASSERT_NE(loaded.Data(), nullptr);
        EXPECT_EQ(int64_t(loaded.Data()->Size), c.Read);
        if (c.Message == nullptr) {
            EXPECT_EQ(loaded.Width(), 0);
            EXPECT_EQ(loaded.Height(), 0);
        }
    }
}

// A real file on disk: a sparse 2 GiB x.jpg costs two bytes of reading.
TEST(NotAJpeg, HugeFileOnDisk) {
    const std::string path = ::testing::TempDir() + "pictavo-x.jpg";
    std::ofstream(path, std::ios::binary) << "Not a picture";
    std::filesystem::resize_file(path, uintmax_t{2} << 30);
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), "JPEG error #" + std::to_string(JERR_NO_SOI));
    }
    ASSERT_NE(jpeg.Data(), nullptr);
    EXPECT_EQ(jpeg.Data()->Size, 2u);
    std::remove(path.c_str());
}

// A file larger than the memory limit fails before a byte is read; the loader keeps what it
// had.
TEST(NotAJpeg, LargerThanTheMemoryLimit) {
    const std::vector<uint8_t> jpegBytes = ReadFileBytes(FixturePath("baseline-420.jpg"));
    TJPEGImage jpeg;
    jpeg.LoadFromFile(FixturePath("progressive.jpg"));
    SetGraphicMemoryLimit(1000);
    TCountingStream stream(1001, jpegBytes, 0);
    EXPECT_THROW(jpeg.LoadFromStream(stream), EOutOfMemory);
    SetGraphicMemoryLimit(0);
    EXPECT_EQ(stream.BytesRead(), 0);
    EXPECT_EQ(jpeg.Width(), 53);
}

} // namespace
