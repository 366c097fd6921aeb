// SPDX-License-Identifier: MIT
// Files made to cost memory or time: a header promising more pixels than the data can carry
// is refused before anything is allocated, while big real pictures, flat ones and cut ones
// still show; a file that is not a JPEG is refused after its first bytes.

#include "JPEGFixtures.h"
#include "jpegview/JPEGGlue.h"
#include "jpegview/JPEGImage.h"
#include "platform/graphics/Streams.h"
#include "support/PhotoMaker.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
// jpeglib.h must come first.
#include <jerror.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Fixture files carry the process id, so two test runs on one machine never share a file.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "pictavo-" + std::to_string(::getpid()) + "-" + name;
}

// Writes a photograph-like picture or a single colour made by the shared maker.
std::string WriteJPEG(const std::string& name, int width, int height, TPhotoKind kind,
                      bool progressive = false) {
    const std::vector<uint8_t> bytes = MakePhotoJpeg(width, height, kind, progressive);
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = TempPath(name);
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
         "JPEG file incomplete (4096 x 1376 pixels)"},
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

// A photograph cut short, too short to show as far as its data goes, is refused as what it
// is: incomplete, not too large.
TEST(Bombs, PhotographsCutAfterTheirScanHeaderAreIncomplete) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        std::vector<uint8_t> bytes = MakePhotoJpeg(6000, 4000, TPhotoKind::Photo, progressive);
        // Just after the first scan's header.
        size_t at = 2;
        while (at + 4 <= bytes.size() && bytes[at + 1] != 0xDA)
            at += 2 + ((size_t(bytes[at + 2]) << 8) | bytes[at + 3]);
        ASSERT_LT(at + 4, bytes.size());
        bytes.resize(at + 2 + ((size_t(bytes[at + 2]) << 8) | bytes[at + 3]));
        TJPEGImage jpeg;
        EXPECT_EQ(Decode(jpeg, bytes), "JPEG file incomplete (6000 x 4000 pixels)");
    }
}

// The file with Count bytes of Fill put in before its end-of-image marker (the last two
// bytes), or after it.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t count, bool beforeTheEnd) {
    const auto at = beforeTheEnd ? bytes.end() - 2 : bytes.end();
    bytes.insert(at, count, 0);
    return bytes;
}

// What counts besides the blocks: the picture's size as a bitmap (at most 1 GiB in true
// colour at full size, whatever the output scale), the bytes before the end of the image, and
// for an arithmetic-coded file whether it is complete. The big ones are decoded at an eighth,
// which is cheap, since the bound looks at the full size.
TEST(Bombs, BitmapBoundEndOfImageAndArithmeticCoding) {
    const std::vector<uint8_t> huffman = ReadFileBytes(FixturePath("restart.jpg"));
    // 4096 x 2056 pixels of one colour in 215 bytes, 4 of them data.
    const std::vector<uint8_t> flat = ReadFileBytes(FixturePath("arithmetic-flat.jpg"));
    const std::vector<uint8_t> flatCut(flat.begin(), flat.end() - 2);
    struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        TJPEGScale Scale;
        const char* Message; // "" when it shows
        int Width, Height;   // the output
    } const cases[] = {
        // 132,096 blocks want 16,512 bytes of data; those after the end do not count.
        {"zeros after the end marker", Padded(WithFrameSize(huffman, 4096, 1376), 100000, false),
         jsFullSize, "JPEG file incomplete (4096 x 1376 pixels)", 0, 0},
        {"the same zeros before it", Padded(WithFrameSize(huffman, 4096, 1376), 100000, true),
         jsFullSize, "", 4096, 1376},
        // Enough data for the blocks, but more than 1 GiB of bitmap: 18919 x 18919 x 3.
        {"huffman over the bitmap bound", Padded(WithFrameSize(huffman, 18919, 18919), 1 << 21, true),
         jsEighth, "JPEG image too large (2365 x 2365 pixels)", 0, 0},
        {"huffman 16384 x 16384", Padded(WithFrameSize(huffman, 16384, 16384), 1 << 20, true),
         jsEighth, "", 2048, 2048},
        // A complete flat arithmetic-coded picture shows at any size up to the bound.
        {"arithmetic flat", flat, jsFullSize, "", 4096, 2056},
        {"arithmetic flat 16384 x 16384", WithFrameSize(flat, 16384, 16384), jsEighth, "", 2048,
         2048},
        {"arithmetic flat at the bitmap bound", WithFrameSize(flat, 18918, 18918), jsEighth, "",
         2365, 2365},
        {"arithmetic flat one column over it", WithFrameSize(flat, 18919, 18918), jsEighth,
         "JPEG image too large (2365 x 2365 pixels)", 0, 0},
        {"arithmetic 24000 x 24000 with zeros after the end",
         Padded(WithFrameSize(flat, 24000, 24000), 1100000, false), jsEighth,
         "JPEG image too large (3000 x 3000 pixels)", 0, 0},
        // Cut before its end marker, it is judged as any cut file.
        {"arithmetic flat cut", flatCut, jsFullSize, "JPEG file incomplete (4096 x 2056 pixels)", 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage jpeg;
        jpeg.SetScale(c.Scale);
        EXPECT_EQ(Decode(jpeg, c.Bytes), c.Message);
        const TBitmap* bitmap = jpeg.DecodedBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), c.Width);
        EXPECT_EQ(bitmap->Height(), c.Height);
    }
}

// The complete flat picture as libjpeg's own tool decodes it.
TEST(Bombs, ArithmeticFlatPictureAsDjpegShowsIt) {
    const std::string path = FixturePath("arithmetic-flat.jpg");
    TJPEGImage jpeg;
    ASSERT_EQ(Decode(jpeg, ReadFileBytes(path)), "");
    ASSERT_NE(jpeg.DecodedBitmap(), nullptr);
    EXPECT_TRUE(BitmapBody(*jpeg.DecodedBitmap()) == DjpegBmp("", path).Body);
}

// Where the picture data ends: the end-of-image marker, found past the scans, tables and
// segments holding 0xFF bytes, or the end of a file cut short.
TEST(Bombs, DataEndsAtTheEndOfImageMarker) {
    struct TCase {
        std::string Name;
        std::vector<uint8_t> Bytes;
        bool Complete;
        size_t End;
    };
    std::vector<TCase> cases;
    for (const char* name : {"baseline-420.jpg", "progressive.jpg", "arithmetic-progressive.jpg",
                             "restart.jpg", "many-scans.jpg", "bad-table-after-scan.jpg",
                             "cmyk-adobe.jpg", "arithmetic-flat.jpg"}) {
        std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(name));
        const size_t end = bytes.size() - 2;
        cases.push_back({name, std::move(bytes), true, end});
    }
    const std::vector<uint8_t> base = ReadFileBytes(FixturePath("baseline-420.jpg"));
    cases.push_back({"zeros after the end", Padded(base, 5000, false), true, base.size() - 2});
    // A comment holding the end marker's bytes, before the real one.
    std::vector<uint8_t> comment = base;
    const std::vector<uint8_t> segment = {0xFF, 0xFE, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD9};
    comment.insert(comment.end() - 2, segment.begin(), segment.end());
    cases.push_back({"end marker in a comment", comment, true, comment.size() - 2});
    for (const char* name : {"truncated.jpg", "truncated-progressive.jpg", "header-only.jpg"}) {
        std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(name));
        const size_t end = bytes.size();
        cases.push_back({name, std::move(bytes), false, end});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool complete = !c.Complete;
        // From just after the start marker: every segment of the header is walked too.
        EXPECT_EQ(JPEGDataEnd(c.Bytes.data(), c.Bytes.size(), 2, complete), c.End);
        EXPECT_EQ(complete, c.Complete);
        // The same walk over the file as it arrives, a few bytes at a time (a marker, a
        // segment's length split between two pieces): it ends on the same marker, never
        // before the bytes it needs.
        for (const size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
            size_t at = 2;
            size_t arrived = 0;
            bool found = false;
            while (!found && arrived < c.Bytes.size()) {
                arrived = std::min(c.Bytes.size(), arrived + piece);
                found = JPEGFindEnd(c.Bytes.data(), arrived, at);
            }
            EXPECT_EQ(found, c.Complete) << piece;
            if (found) {
                EXPECT_EQ(at, c.End) << piece;
            }
        }
    }
}

// libjpeg's whole-image buffers count with the bitmap in the decode's 1 GiB, whatever the
// graphics memory limit: the coefficients of a file of several scans, and the samples of a
// two-pass colour quantization.
TEST(Bombs, WholeImageBuffersCountWithTheBitmap) {
    // 64 x 64 of one colour, arithmetic-coded, progressive, 4:2:0, in 370 bytes.
    const std::vector<uint8_t> flat = ReadFileBytes(FixturePath("arithmetic-progressive-flat.jpg"));
    const std::vector<uint8_t> small = ReadFileBytes(FixturePath("baseline-420.jpg")); // 45 x 31
    // In 8 bits a pixel: 48-byte rows; two passes keep 45 x 3 bytes for 32 rows.
    constexpr uint64_t twoPass = 48 * 31 + 45 * 3 * 32;
    struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        uint64_t Limit;
        TJPEGScale Scale;
        TJPEGPixelFormat Format;
        bool ProgressiveDisplay;
        const char* Message;
    } const cases[] = {
        // 8,392,203 blocks: 1.07 GB of coefficients, beside a bitmap of 16 MB at an eighth.
        {"progressive 18918 x 18918", WithFrameSize(flat, 18918, 18918), uint64_t{8} << 30,
         jsEighth, jf24Bit, false, "JPEG image too large (2365 x 2365 pixels)"},
        {"progressive display", WithFrameSize(flat, 18918, 18918), uint64_t{8} << 30, jsEighth,
         jf24Bit, true, "JPEG image too large (2365 x 2365 pixels)"},
        // 50 MB of coefficients.
        {"progressive 4096 x 4096", WithFrameSize(flat, 4096, 4096), uint64_t{8} << 30, jsEighth,
         jf24Bit, false, ""},
        {"two passes in 8 bits", small, uint64_t{1} << 20, jsFullSize, jf8Bit, false, ""},
        {"two passes past the limit", small, twoPass - 1, jsFullSize, jf8Bit, false,
         "JPEG image too large (45 x 31 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetGraphicMemoryLimit(c.Limit);
        TJPEGImage jpeg;
        jpeg.SetScale(c.Scale);
        jpeg.SetPixelFormat(c.Format);
        jpeg.SetProgressiveDisplay(c.ProgressiveDisplay);
        EXPECT_EQ(Decode(jpeg, c.Bytes), c.Message);
    }
    SetGraphicMemoryLimit(0);
}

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
        {"10 GiB of zeros", int64_t{10} << 30, {}, nullptr, 2},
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
    const std::string path = TempPath("x.jpg");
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

// A file that starts as a JPEG is read only as far as a picture can need: one larger than
// the 1 GiB a file may have, or than the memory limit, is refused after its first bytes, and
// one within them is read up to its end-of-image marker.
TEST(LargeJpegFile, ReadOnlyAsFarAsAPictureNeeds) {
    constexpr int64_t OneGiB = int64_t{1} << 30;
    const std::vector<uint8_t> jpegBytes = ReadFileBytes(FixturePath("baseline-420.jpg"));
    struct {
        const char* Name;
        int64_t Size;
        uint64_t Limit; // 0: the machine's
        const char* Message;
        int64_t MostRead; // bytes read at most
    } const cases[] = {
        {"5 GiB", int64_t{5} << 30, 0, "JPEG file too large (5368709120 bytes)", 2},
        {"one byte over 1 GiB", OneGiB + 1, 0, "JPEG file too large (1073741825 bytes)", 2},
        {"over the memory limit", 1001, 1000, "JPEG file too large (1001 bytes)", 2},
        // Zeros after the end marker: not read past the piece that holds the marker.
        {"1 GiB", OneGiB, 0, "", int64_t{4} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage loaded, shown;
        loaded.LoadFromFile(FixturePath("progressive.jpg"));
        shown.Assign(loaded);
        SetGraphicMemoryLimit(c.Limit);
        TCountingStream stream(c.Size, jpegBytes, 0);
        std::string message;
        try {
            loaded.LoadFromStream(stream);
            loaded.DIBNeeded();
        } catch (const Exception& e) {
            message = e.Message();
        }
        SetGraphicMemoryLimit(0);
        EXPECT_EQ(message, c.Message);
        EXPECT_LE(stream.BytesRead(), c.MostRead);
        EXPECT_EQ(shown.DataUseCount(), 1) << "the previous bytes were let go";
        ASSERT_NE(loaded.Data(), nullptr);
        if (*c.Message) {
            EXPECT_EQ(loaded.Data()->Size, 2u);
            EXPECT_EQ(loaded.Width(), 0);
        } else {
            // What is held is the file up to its end marker, decoded as the file alone.
            EXPECT_EQ(loaded.Data()->Size, jpegBytes.size());
            ASSERT_NE(loaded.DecodedBitmap(), nullptr);
            EXPECT_TRUE(BitmapBody(*loaded.DecodedBitmap()) ==
                        DjpegBmp("", FixturePath("baseline-420.jpg")).Body);
        }
    }
}

} // namespace
