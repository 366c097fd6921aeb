// SPDX-License-Identifier: MIT
// Decoding ahead: a prepared picture is taken only for identical bytes and equal options,
// carries its fault and partial bitmap to the first decode, keeps to the memory rule, and
// stops when cancelled.

#include "JPEGFixtures.h"
#include "jpegview/JPEGGlue.h"
#include "jpegview/JPEGImage.h"
#include "jpegview/JPEGPrefetch.h"
#include "support/PhotoMaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Under AddressSanitizer a block's shadow (an eighth of its size) is resident as soon as the
// block is allocated, read or not: the resident peak says nothing there of the bytes read.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ShadowCountsAsResident = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ShadowCountsAsResident = true;
#else
constexpr bool ShadowCountsAsResident = false;
#endif
#else
constexpr bool ShadowCountsAsResident = false;
#endif

namespace fs = std::filesystem;

// Waits until the worker has nothing left to do (bounded, so a hang fails the test).
void WaitForWorker() {
    for (int i = 0; i < 20000 && !JPEGPrefetcher().Idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(JPEGPrefetcher().Idle());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What a first decode of the file leaves: the error message ("" for none), the bitmap's
// rows and palette.
struct TShown {
    std::string Message;
    std::vector<uint8_t> Body;
    TPalette Palette;
    int Width = 0, Height = 0;
    bool operator==(const TShown&) const = default;
};

TShown LoadAndDecode(const std::string& path, TJPEGScale scale = jsFullSize) {
    TShown shown;
    TJPEGImage jpeg;
    jpeg.SetScale(scale);
    try {
        jpeg.LoadFromFile(path);
        jpeg.DIBNeeded();
    } catch (const Exception& e) {
        shown.Message = e.Message();
    }
    if (const TBitmap* bitmap = jpeg.DecodedBitmap()) {
        shown.Body = BitmapBody(*bitmap);
        shown.Width = bitmap->Width();
        shown.Height = bitmap->Height();
        if (bitmap->Palette())
            shown.Palette = *bitmap->Palette();
    }
    return shown;
}

struct Prefetch : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("pictavo-prefetch-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        JPEGPrefetcher().Drop();
        SetGraphicMemoryLimit(0);
        fs::remove_all(dir);
    }
    // Prepares path with the options of a full-size graphic, and waits for the worker.
    static void Prepare(const std::string& path, uint64_t shownBytes = 0) {
        JPEGPrefetcher().Request(path, TJPEGImage().DecodeOptions(), shownBytes, false);
        WaitForWorker();
    }
};

// Faults and partial pictures come out of the first decode exactly as without the worker.
TEST_F(Prefetch, FaultsAndPartialPicturesAreReplayedAsTheDecodeGivesThem) {
    const struct {
        const char* File;
        bool Adopted;
    } cases[] = {
        {"empty.jpg", true},           // libjpeg's input-empty error, no bitmap
        {"bad-table-after-scan.jpg", true}, // an error after the first scan: rows so far
        {"truncated.jpg", true},       // no error: decoded as far as the data goes
        {"truncated-progressive.jpg", true},
        {"many-scans.jpg", true},      // the program's own message
        {"header-only.jpg", false},    // its load fails: no decode to take it
        {"gray.jpg", true},            // 8 bits with a palette
        {"huge.jpg", false},           // its header alone passes the memory rule
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = FixturePath(c.File);
        const TShown direct = LoadAndDecode(path);
        const uint64_t adopted = JPEGPrefetcher().Adopted();
        Prepare(path);
        const TShown ahead = LoadAndDecode(path);
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + (c.Adopted ? 1 : 0));
        EXPECT_EQ(ahead.Message, direct.Message);
        EXPECT_EQ(ahead.Width, direct.Width);
        EXPECT_EQ(ahead.Height, direct.Height);
        EXPECT_TRUE(ahead.Body == direct.Body);
        EXPECT_EQ(ahead.Palette, direct.Palette);
    }
}

// A load of a file the worker has read takes the worker's bytes, not a second copy, when the
// file has not changed since (nor in the seconds before the read, when a change may not show
// in its times); a file written meanwhile is read afresh and shown as it is now.
TEST_F(Prefetch, ALoadTakesTheWorkersBytesOnlyOfAFileUnchangedSince) {
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("baseline-420.jpg"));
    std::vector<uint8_t> changed = original;
    changed[changed.size() - 100] ^= 0x55; // in the scan data: same size, other pixels
    const std::string path = (dir / "lago.jpg").string();
    const std::string other = (dir / "other.jpg").string();
    WriteBytes(other, changed);
    const TShown changedShown = LoadAndDecode(other);
    WriteBytes(path, original);
    const TShown originalShown = LoadAndDecode(path);
    ASSERT_NE(changedShown.Body, originalShown.Body);

    // Just written: read again all the same.
    uint64_t shared = JPEGPrefetcher().Shared();
    Prepare(path);
    EXPECT_EQ(LoadAndDecode(path), originalShown);
    EXPECT_EQ(JPEGPrefetcher().Shared(), shared);

    // Some seconds old: shared, and the decode is the worker's.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    Prepare(path);
    const uint64_t adopted = JPEGPrefetcher().Adopted();
    EXPECT_EQ(LoadAndDecode(path), originalShown);
    EXPECT_EQ(JPEGPrefetcher().Shared(), shared + 1);
    EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + 1);

    // Written over after the worker read it (the same size): the load reads it afresh.
    Prepare(path);
    WriteBytes(path, changed);
    shared = JPEGPrefetcher().Shared();
    EXPECT_EQ(LoadAndDecode(path), changedShown);
    EXPECT_EQ(JPEGPrefetcher().Shared(), shared);
}

// Anything that would make the first decode differ from the prepared one leaves the prepared
// picture unused, and the decode happens at once, from the bytes loaded.
TEST_F(Prefetch, TakenOnlyForIdenticalBytesAndEqualOptions) {
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("baseline-420.jpg"));
    std::vector<uint8_t> changed = original;
    changed[changed.size() - 100] ^= 0x55; // in the scan data: same size, other pixels
    const std::string path = (dir / "mare.jpg").string();

    const struct {
        const char* Name;
        std::vector<uint8_t> Loaded; // written over the file once it has been prepared
        TJPEGScale Scale;
        uint64_t LimitAfterwards;    // 0: unchanged
        bool Adopted;
    } cases[] = {
        {"the same bytes", original, jsFullSize, 0, true},
        {"one byte changed", changed, jsFullSize, 0, false},
        {"another picture", ReadFileBytes(FixturePath("restart.jpg")), jsFullSize, 0, false},
        {"another scale", original, jsHalf, 0, false},
        {"another memory limit", original, jsFullSize, uint64_t(1) << 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, original);
        Prepare(path);
        ASSERT_TRUE(JPEGPrefetcher().Holding());
        WriteBytes(path, c.Loaded);
        if (c.LimitAfterwards)
            SetGraphicMemoryLimit(c.LimitAfterwards);
        const uint64_t adopted = JPEGPrefetcher().Adopted();
        const TShown shown = LoadAndDecode(path, c.Scale);
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + (c.Adopted ? 1 : 0));
        EXPECT_FALSE(JPEGPrefetcher().Holding()) << "taken or dropped";
        JPEGPrefetcher().Drop();
        EXPECT_TRUE(shown == LoadAndDecode(path, c.Scale)) << "what decoding the loaded bytes gives";
        SetGraphicMemoryLimit(0);
    }
}

// None is prepared when it would take the shown picture and the prepared one past twice the
// graphics memory limit.
TEST_F(Prefetch, NothingPreparedPastTheMemoryOfTwoPictures) {
    const std::string path = FixturePath("baseline-420.jpg"); // 45 x 31
    const uint64_t picture =
        ReadFileBytes(path).size() + TBitmap::RowBytesFor(TPixelFormat::pf24bit, 45) * 31;
    SetGraphicMemoryLimit(1 << 20);
    const uint64_t twoPictures = 2 << 20;
    for (const uint64_t shown : {twoPictures - picture, twoPictures - picture + 1}) {
        const bool fits = shown + picture <= twoPictures;
        SCOPED_TRACE(fits ? "fits" : "one byte over");
        const uint64_t over = JPEGPrefetcher().OverBudget();
        const uint64_t adopted = JPEGPrefetcher().Adopted();
        Prepare(path, shown);
        EXPECT_EQ(JPEGPrefetcher().OverBudget(), over + (fits ? 0 : 1));
        EXPECT_EQ(LoadAndDecode(path).Message, "");
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + (fits ? 1 : 0));
    }
}

// Nor one whose bytes and decode together would pass the bound of one decode, whatever is
// shown: the step decodes it itself, within the bound.
TEST_F(Prefetch, NothingPreparedPastOnePicturesWorth) {
    const std::string path = FixturePath("baseline-420.jpg"); // 45 x 31
    const uint64_t picture =
        ReadFileBytes(path).size() + TBitmap::RowBytesFor(TPixelFormat::pf24bit, 45) * 31;
    for (const uint64_t limit : {picture - 1, picture}) {
        const bool fits = picture <= limit;
        SCOPED_TRACE(fits ? "fits" : "one byte over");
        SetGraphicMemoryLimit(limit);
        const uint64_t over = JPEGPrefetcher().OverBudget();
        const uint64_t adopted = JPEGPrefetcher().Adopted();
        Prepare(path, 0);
        EXPECT_EQ(JPEGPrefetcher().OverBudget(), over + (fits ? 0 : 1));
        EXPECT_EQ(LoadAndDecode(path).Message, "");
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + (fits ? 1 : 0));
    }
}

TEST_F(Prefetch, ARaisedCancelEndsTheDecodeBeforeItsNextRow) {
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("progressive.jpg"));
    for (const bool progressiveDisplay : {false, true}) {
        TJPEGDecodeOptions options;
        options.ProgressiveDisplay = progressiveDisplay;
        std::atomic<bool> cancel{true};
        TBitmap bitmap;
        const TJPEGOutcome out = DecodeJPEG(bytes.data(), bytes.size(), options, bitmap, &cancel);
        EXPECT_EQ(out.Fault, TJPEGFault::Cancelled);
        cancel = false;
        EXPECT_EQ(DecodeJPEG(bytes.data(), bytes.size(), options, bitmap, &cancel).Fault,
                  TJPEGFault::None);
    }
}

// Rapid steps: the step after a drawn one finds the worker decoding its picture. It waits for
// that decode instead of decoding again, and meanwhile prepares the picture of the step after
// it on its own thread; both come out as decoding them at the paint gives.
TEST_F(Prefetch, AStepWaitingForTheWorkerPreparesTheNextPictureMeanwhile) {
    const std::string first = (dir / "first.jpg").string();
    const std::string next = (dir / "next.jpg").string();
    WriteBytes(first, MakePhotoJpeg(3000, 2000, TPhotoKind::Photo, false, 1));
    WriteBytes(next, MakePhotoJpeg(3000, 2000, TPhotoKind::Photo, false, 2));
    const TShown firstDirect = LoadAndDecode(first);
    const TShown nextDirect = LoadAndDecode(next);
    const TJPEGDecodeOptions options = TJPEGImage().DecodeOptions();
    // Whether the worker is still decoding when the step comes depends on the machine's
    // scheduling; a few tries make it all but certain on a busy machine too.
    uint64_t helped = 0;
    for (int attempt = 0; attempt < 20 && helped == 0; ++attempt) {
        SCOPED_TRACE(attempt);
        JPEGPrefetcher().Drop();
        WaitForWorker();
        const uint64_t helpedBefore = JPEGPrefetcher().Helped();
        const uint64_t adopted = JPEGPrefetcher().Adopted();
        // The step on screen asked for the first picture and has been drawn.
        JPEGPrefetcher().Request(first, options, 0, true);
        JPEGPrefetcher().Release();
        // The worker has taken the request up (on a busy machine it may not have run yet, and
        // the request for the step after it would replace this one).
        for (int wait = 0; wait < 10000 && JPEGPrefetcher().Working() != first; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The user steps at once: load, the request for the step after it, the paint.
        TJPEGImage jpeg;
        jpeg.LoadFromFile(first);
        JPEGPrefetcher().Request(next, options, 0, true);
        jpeg.DIBNeeded();
        ASSERT_TRUE(jpeg.DecodedBitmap());
        EXPECT_TRUE(BitmapBody(*jpeg.DecodedBitmap()) == firstDirect.Body);
        helped = JPEGPrefetcher().Helped() - helpedBefore;
        if (helped == 0)
            continue;
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + 1) << "waited for, not decoded again";
        EXPECT_TRUE(JPEGPrefetcher().Idle()) << "nothing left for the worker";
        EXPECT_EQ(JPEGPrefetcher().Target(), next);
        EXPECT_TRUE(LoadAndDecode(next) == nextDirect);
        EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + 2);
    }
    EXPECT_EQ(helped, 1u);
}

// Dropping lets go of everything; stopping ends the worker, and a later request starts one.
TEST_F(Prefetch, DropAndStop) {
    const std::string path = FixturePath("progressive.jpg");
    Prepare(path);
    EXPECT_TRUE(JPEGPrefetcher().Holding());
    JPEGPrefetcher().Drop();

    // A request waiting for the shown picture's first decode is dropped too.
    JPEGPrefetcher().Request(path, TJPEGImage().DecodeOptions(), 0, true);
    EXPECT_TRUE(JPEGPrefetcher().Holding());
    JPEGPrefetcher().Stop();
    EXPECT_FALSE(JPEGPrefetcher().Running());

    const uint64_t adopted = JPEGPrefetcher().Adopted();
    Prepare(path);
    EXPECT_TRUE(JPEGPrefetcher().Running());
    LoadAndDecode(path);
    EXPECT_EQ(JPEGPrefetcher().Adopted(), adopted + 1);
}

} // namespace

// A large file named like a picture is not pulled into memory by the worker, as the load
// does not pull it: one that is not a JPEG stops at its first bytes, one larger than a file
// may be at its size, and one within it at its end-of-image marker.
TEST_F(Prefetch, ALargeFileIsReadOnlyAsFarAsAPictureNeeds) {
    const std::vector<uint8_t> picture = ReadFileBytes(FixturePath("baseline-420.jpg"));
    const std::string text = "not a picture";
    struct {
        const char* Name;
        std::vector<uint8_t> Start;
        uint64_t Size; // sparse: gigabytes on disk cost nothing
    } const cases[] = {
        {"not a picture", std::vector<uint8_t>(text.begin(), text.end()), uint64_t{1} << 30},
        {"a picture in 5 GiB", picture, uint64_t{5} << 30},
        {"a picture in 900 MiB", picture, uint64_t{900} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = (dir / "x.jpg").string();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.Start.data()), std::streamsize(c.Start.size()));
        }
        fs::resize_file(path, c.Size);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        Prepare(path);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        if (!ShadowCountsAsResident) {
            EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "peak grew (KiB)";
        }
        JPEGPrefetcher().Drop();
        WaitForWorker();
        fs::remove(path);
    }
}
