// SPDX-License-Identifier: MIT
// Loading a file into the JPEG graphic: header only, the shared block, and the state each
// failure leaves.

#include "JPEGFixtures.h"
#include "jpegview/JPEGImage.h"
#include "platform/graphics/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Loading parses the header and keeps the file's bytes, while decoding waits for DIBNeeded; these
// tests pin down both halves and what remains after an error. The LoadFailure tests start from a
// good 45 x 31 picture and load something unusable over it. A name that cannot be opened leaves
// that picture in place, whereas a failure after opening replaces its data block and resets the
// size to zero. An empty file is the exception: it loads without complaint and fails at the first
// decode.
TEST(Load, ReadsTheHeaderOnly) {
    struct {
        const char* File;
        int Width, Height;
        bool Gray, Progressive;
    } const cases[] = {
        {"baseline-444.jpg", 37, 23, false, false},
        {"gray.jpg", 33, 21, true, false},
        {"progressive.jpg", 53, 37, false, true},
        {"arithmetic-progressive.jpg", 53, 37, false, true},
        {"huge.jpg", 65500, 65500, false, false},
    };
    // The huge file belongs here because its size must be readable without allocating pixels:
    // 65500 x 65500 at 3 bytes each is about 12.9 GB.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // The counter is static and shared by all graphics, so it is sampled before the load and
        // compared afterwards.
        const uint64_t decodes = TJPEGImage::DecodeCount();
        TJPEGImage jpeg;
        jpeg.LoadFromFile(FixturePath(c.File));
        EXPECT_EQ(jpeg.Width(), c.Width);
        EXPECT_EQ(jpeg.Height(), c.Height);
        EXPECT_EQ(jpeg.GrayScaleEncoding(), c.Gray);
        EXPECT_EQ(jpeg.ProgressiveEncoding(), c.Progressive);
        EXPECT_EQ(jpeg.DecodedBitmap(), nullptr);
        EXPECT_EQ(TJPEGImage::DecodeCount(), decodes);
        ASSERT_NE(jpeg.Data(), nullptr);
        // Although only the header is interpreted, the whole file is kept for the later decode.
        EXPECT_EQ(jpeg.Data()->Size, ReadFileBytes(FixturePath(c.File)).size());
    }
}

// Gives each test a directory of its own and a graphic that already holds a picture, so that
// "unchanged" and "replaced" can be told apart.
class LoadFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        FOld = fs::current_path();
        // The process id keeps test processes running in parallel out of each other's directory.
        FDir = fs::temp_directory_path() / ("pictavo-load-" + std::to_string(::getpid()));
        fs::create_directories(FDir);
        // Working inside the directory lets tests load bare names, which then appear unchanged in
        // the error messages.
        fs::current_path(FDir);
        fs::copy_file(FixturePath("baseline-420.jpg"), "mare.jpg");
        Jpeg.LoadFromFile("mare.jpg");
        FPrevious = Jpeg.Data();
    }
    void TearDown() override {
        // Leaves the directory before deleting it, so the process is not left in one that no
        // longer exists.
        fs::current_path(FOld);
        fs::remove_all(FDir);
    }
    // Comparing the pointer shows that the very same block is still held, not an equal copy.
    void ExpectUnchanged() {
        EXPECT_EQ(Jpeg.Data(), FPrevious);
        EXPECT_EQ(Jpeg.Width(), 45);
        EXPECT_EQ(Jpeg.Height(), 31);
    }

    TJPEGImage Jpeg;
    // Only compared, never dereferenced, since a load may release the block.
    const TJPEGData* FPrevious = nullptr;
    fs::path FOld, FDir;
};

TEST_F(LoadFailure, NamesThatDoNotOpenKeepThePicture) {
    fs::create_directory("folder.jpg");
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that did not
    // rule it out would hang here.
    ASSERT_EQ(::mkfifo("pipe.jpg", 0600), 0);
    for (const char* name : {"nosuch.jpg", "folder.jpg", "pipe.jpg"}) {
        SCOPED_TRACE(name);
        try {
            Jpeg.LoadFromFile(name);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), std::string("Cannot open file ") + name);
        }
        ExpectUnchanged();
    }
}

// Only the first bytes are read and kept: the rest of a file that is not a JPEG may be huge.
TEST_F(LoadFailure, NotAJpegKeepsItsFirstBytesWithNoSize) {
    fs::copy_file(FixturePath("not-a-jpeg.jpg"), "testo.jpg");
    // A picture control's copy shares the previous bytes; the loader lets go of them.
    TJPEGImage shown;
    // The copy keeps the old block alive, so the pointer comparison below cannot be misled by a
    // reused address. A use count of 1 afterwards shows that Jpeg gave up its share.
    shown.Assign(Jpeg);
    try {
        Jpeg.LoadFromFile("testo.jpg");
        ADD_FAILURE() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), "JPEG error #53"); // no start-of-image marker
        EXPECT_STREQ(e.ClassName(), "EJPEG");
        // Callers that catch the more general EInvalidGraphic must receive this error too.
        EXPECT_NE(dynamic_cast<const EInvalidGraphic*>(&e), nullptr);
    }
    ASSERT_NE(Jpeg.Data(), nullptr);
    EXPECT_NE(Jpeg.Data(), shown.Data());
    EXPECT_EQ(shown.DataUseCount(), 1);
    EXPECT_EQ(Jpeg.Data()->Size, 2u);
    EXPECT_EQ(Jpeg.Width(), 0);
    EXPECT_EQ(Jpeg.Height(), 0);
}

TEST_F(LoadFailure, ShortReadLeavesANewUnfinishedBlock) {
    TMemoryStream stream(ReadFileBytes(FixturePath("gray.jpg")));
    // The stream promises more bytes than it holds, so the read runs dry after the block has been
    // allocated.
    stream.SetDeclaredSize(5000);
    try {
        Jpeg.LoadFromStream(stream);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    ASSERT_NE(Jpeg.Data(), nullptr);
    EXPECT_NE(Jpeg.Data(), FPrevious);
    // Size is the declared length, not the number of bytes that arrived.
    EXPECT_EQ(Jpeg.Data()->Size, 5000u);
    EXPECT_EQ(Jpeg.Width(), 0);
    EXPECT_EQ(Jpeg.Height(), 0);
}

TEST_F(LoadFailure, EmptyFileLoadsAndFailsAtItsFirstDraw) {
    fs::copy_file(FixturePath("empty.jpg"), "vuoto.jpg");
    Jpeg.LoadFromFile("vuoto.jpg");
    EXPECT_EQ(Jpeg.Width(), 0);
    EXPECT_EQ(Jpeg.Height(), 0);
    EXPECT_EQ(Jpeg.Data()->Size, 0u);
    try {
        Jpeg.DIBNeeded();
        ADD_FAILURE() << "no error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message(), "JPEG error #42"); // empty input
    }
    // Reported once: the empty bitmap stays and the next draw does not decode again.
    const uint64_t decodes = TJPEGImage::DecodeCount();
    EXPECT_NO_THROW(Jpeg.DIBNeeded());
    EXPECT_EQ(TJPEGImage::DecodeCount(), decodes);
    // After a mere load this pointer is null; after the failed decode it is an empty bitmap.
    ASSERT_NE(Jpeg.DecodedBitmap(), nullptr);
    EXPECT_TRUE(Jpeg.DecodedBitmap()->Empty());
}

} // namespace
