// SPDX-License-Identifier: MIT
// Browsing with the next picture decoded ahead: the worker prepares the first picture while
// the user stays on the chooser, and the picture of the next step; the viewer takes them, and
// what is shown and reported is what decoding at the paint gives.

#include "app/Direct.h"
#include "jpegview/JPEGImage.h"
#include "jpegview/JPEGPrefetch.h"
#include "jpegview/TJpgImg.h"
#include "platform/graphics/Canvas.h"
#include "support/DecodeAhead.h"
#include "support/JpegMaker.h"
#include "support/Program.h"
#include "viewer/FImagini.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Qt holds a window's repaint back by a 5 ms timer; with 0 a step's paint comes within the
// next rounds of the event loop.
const bool RepaintAtOnce = [] { return ::setenv("QT_QPA_UPDATE_IDLE_TIME", "0", 0) == 0; }();

std::string Fixture(const std::string& name) {
    return std::string(PICTAVO_FIXTURES) + "/jpeg/" + name;
}

// With Trusted, a file just written is as good as one written long ago: a step's load takes
// the bytes the worker read, and the step takes the worker's finished picture at once.
struct DecodeAhead : ::testing::TestWithParam<bool> {
    TTempDir dir;
    std::unique_ptr<TProgram> program;
    THarness* h = nullptr;

    // Five pictures a to e, each of its own size, so no two files have the same bytes.
    void SetUp() override { TJPEGPrefetcher::SetRecentChangeSeconds(GetParam() ? -2 : 3); }
    void Start() {
        for (int i = 0; i < 5; ++i)
            dir.Write(std::string(1, char('a' + i)) + ".jpg", MakeJpeg(60 + i, 40 + i));
        program = std::make_unique<TProgram>(dir.Path());
        h = &program->H;
    }
    void TearDown() override {
        JPEGPrefetcher().SetEnabled(true);
        program.reset();
        TJPEGPrefetcher::SetRecentChangeSeconds(3);
    }
    // Lets the step's paint happen.
    void Paint() {
        ASSERT_TRUE(RepaintAtOnce);
        for (int i = 0; i < 4; ++i)
            h->Process();
    }
    std::string Target() const {
        const std::string path = JPEGPrefetcher().Target();
        return path.empty() ? "" : std::filesystem::path(path).filename().string();
    }
};

TEST_P(DecodeAhead, EachStepTakesThePictureDecodedAheadInItsDirection) {
    Start();
    h->Click(FormApri->BtnApri);
    Paint();
    const struct {
        TToolButton* Button;
        int Index;
        bool Taken; // the picture shown is the one prepared
        const char* Next;
    } steps[] = {
        {FormImages->TBtnAvanti, 1, true, "c.jpg"},
        {FormImages->TBtnAvanti, 2, true, "d.jpg"},
        {FormImages->TBtnIndietro, 1, false, "a.jpg"}, // d was prepared
        {FormImages->TBtnIndietro, 0, true, "e.jpg"},
        {FormImages->TBtnIndietro, 4, true, "d.jpg"},
        {FormImages->TBtnAvanti, 0, false, "b.jpg"},
        {FormImages->TBtnAvanti, 1, true, "c.jpg"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Index);
        WaitForDecodeAhead();
        const uint64_t taken = JPEGPrefetcher().Adopted();
        h->Click(s.Button);
        Paint();
        EXPECT_EQ(CurrentIndex, s.Index);
        EXPECT_EQ(JPEGPrefetcher().Adopted(), taken + (s.Taken ? 1 : 0));
        EXPECT_EQ(Target(), s.Next);
    }

    // The slideshow: after a step back, the next tick's picture is prepared.
    h->Click(FormImages->TBtnIndietro);
    Paint();
    EXPECT_EQ(Target(), "e.jpg");
    h->Click(FormImages->BtnPlay);
    EXPECT_EQ(Target(), "b.jpg");
    for (const char* next : {"c.jpg", "d.jpg"}) {
        WaitForDecodeAhead();
        const uint64_t taken = JPEGPrefetcher().Adopted();
        h->Advance(1000);
        Paint();
        EXPECT_EQ(JPEGPrefetcher().Adopted(), taken + 1);
        EXPECT_EQ(Target(), next);
    }
    EXPECT_TRUE(h->Boxes.empty());
}

// With a single picture every step shows the same file, and every step finds it prepared.
TEST_P(DecodeAhead, AFolderOfOnePictureHasEveryStepPrepared) {
    dir.Write("solo.jpg", MakeJpeg(64, 48));
    program = std::make_unique<TProgram>(dir.Path());
    h = &program->H;
    h->Click(FormApri->BtnApri);
    Paint();
    for (TToolButton* button : {FormImages->TBtnAvanti, FormImages->TBtnAvanti,
                                FormImages->TBtnIndietro, FormImages->TBtnAvanti}) {
        WaitForDecodeAhead();
        const uint64_t taken = JPEGPrefetcher().Adopted();
        h->Click(button);
        Paint();
        EXPECT_EQ(CurrentIndex, 0);
        EXPECT_EQ(JPEGPrefetcher().Adopted(), taken + 1);
        EXPECT_EQ(Target(), "solo.jpg");
    }
    EXPECT_TRUE(h->Boxes.empty());
}

// The same browsing with and without the worker: the same screens, the same reports.
TEST_P(DecodeAhead, ShowsAndReportsWhatDecodingAtThePaintGives) {
    namespace fs = std::filesystem;
    const char* const files[][2] = {
        {"gray.jpg", "a.jpg"},          {"progressive.jpg", "b.jpg"},
        {"bad-table-after-scan.jpg", "c.jpg"}, {"truncated-progressive.jpg", "d.jpg"},
        {"empty.jpg", "e.jpg"},         {"not-a-jpeg.jpg", "f.jpg"},
        {"baseline-444.jpg", "g.jpg"},
    };
    struct TSeen {
        std::vector<QImage> Screens;
        std::vector<std::string> Reports;
        uint64_t Taken = 0;
    };
    auto browse = [&](bool ahead) {
        for (const auto& f : files)
            fs::copy_file(Fixture(f[0]), dir.Path() + "/" + f[1], fs::copy_options::overwrite_existing);
        program = std::make_unique<TProgram>(dir.Path());
        h = &program->H;
        JPEGPrefetcher().SetEnabled(ahead);
        const uint64_t start = JPEGPrefetcher().Adopted();
        TSeen seen;
        auto look = [&] {
            Paint();
            seen.Screens.push_back(FormImages->Immagine->Widget()->grab().toImage());
            h->Process();
        };
        if (ahead) {
            // The user stays on the chooser: its first picture is prepared.
            h->Advance(250);
            WaitForDecodeAhead();
            EXPECT_EQ(Target(), "a.jpg");
        }
        h->Click(FormApri->BtnApri);
        look();
        for (int i = 0; i < 9; ++i) {
            WaitForDecodeAhead();
            if (i == 6) {
                // The file prepared for this step changes before it: same size, other bytes
                // (a clock tick after the worker read it, so that its times show the change).
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::string bytes = ReadFileBytes(dir.Path() + "/a.jpg");
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
                dir.Write("a.jpg", bytes);
            }
            h->Click(i < 7 ? FormImages->TBtnAvanti : FormImages->TBtnIndietro);
            look();
        }
        seen.Reports = h->BoxTexts();
        seen.Taken = JPEGPrefetcher().Adopted() - start;
        program.reset();
        return seen;
    };
    const TSeen direct = browse(false);
    const TSeen ahead = browse(true);
    EXPECT_EQ(direct.Taken, 0u);
    // a from the chooser, b, c (its fault replayed), d, and g, prepared while f's failed load
    // was reported; e and f fail to load, a changed after it was prepared, and the steps back
    // go the other way.
    EXPECT_EQ(ahead.Taken, 5u);
    EXPECT_EQ(ahead.Reports, direct.Reports);
    ASSERT_EQ(ahead.Screens.size(), direct.Screens.size());
    for (size_t i = 0; i < ahead.Screens.size(); ++i)
        EXPECT_TRUE(ahead.Screens[i] == direct.Screens[i]) << "screen " << i;
}

// The first picture comes stretched for the window "Apri" opens, maximized as it will be:
// its first paint only copies it. When the screen has changed since, the paint stretches it
// itself. Either way the viewer shows what stretching the picture at the paint gives.
TEST_P(DecodeAhead, TheFirstPictureComesStretchedForTheViewerItOpensIn) {
    const struct {
        const char* Name;
        int ScreenBits; // set after the picture was prepared
        int Builds;     // stretches at the paint
    } cases[] = {
        {"as foreseen", 0, 0},
        {"the screen changed since", 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        h->Advance(250);
        WaitForDecodeAhead();
        ASSERT_EQ(Target(), "a.jpg");
        SetScreenBitsPerPixel(c.ScreenBits);
        h->Click(FormApri->BtnApri);
        Paint();
        TFEJpeg* control = FormImages->Immagine;
        EXPECT_EQ(control->StretchCache().Builds(), c.Builds);
        const auto* shown = dynamic_cast<const TJPEGImage*>(control->Picture()->Graphic());
        ASSERT_TRUE(shown && shown->DecodedBitmap());
        QImage expected(control->Width(), control->Height(), QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            TCanvas canvas(&painter, control->Width(), control->Height());
            canvas.StretchBlt(control->DestRect(), *shown->DecodedBitmap());
        }
        const QImage screen = control->Widget()->grab().toImage().convertToFormat(
            QImage::Format_RGB32);
        EXPECT_TRUE(screen == expected) << "the pixels stretching at the paint gives";
        SetScreenBitsPerPixel(0);
        program.reset();
    }
}

// Nothing stays prepared once the chooser changes folder or the viewer is closed; a hidden
// viewer prepares nothing, and the program's end waits for the worker.
TEST_P(DecodeAhead, DroppedWhenTheFolderChangesOrTheViewerCloses) {
    dir.MakeDir("sub");
    Start();
    const struct {
        const char* Name;
        void (*Act)(THarness&, TTempDir&);
    } cases[] = {
        {"folder change",
         [](THarness& harness, TTempDir& d) {
             harness.Click(FormImages->TBtnDirs);
             FormApri->Directs->SetDirectory(d.Path() + "/sub");
         }},
        {"close", [](THarness&, TTempDir&) { FormImages->Close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FormApri->Directs->SetDirectory(dir.Path());
        h->Click(FormApri->BtnApri);
        Paint();
        WaitForDecodeAhead();
        ASSERT_EQ(Target(), "b.jpg");
        c.Act(*h, dir);
        EXPECT_FALSE(JPEGPrefetcher().Holding());
    }
    // The slideshow goes on in the closed viewer, which prepares no step; the chooser, where
    // the user is now, has its first picture prepared.
    h->Click(FormApri->BtnApri);
    Paint();
    h->Click(FormImages->BtnPlay);
    ASSERT_EQ(Target(), "b.jpg");
    FormImages->Close();
    EXPECT_FALSE(JPEGPrefetcher().Holding());
    h->Advance(2000);
    EXPECT_EQ(CurrentIndex, 2);
    EXPECT_EQ(Target(), "a.jpg");
    // "Apri" starts over at the first picture and prepares the second.
    h->Click(FormApri->BtnApri);
    Paint();
    EXPECT_EQ(Target(), "b.jpg");
    program.reset();
    EXPECT_FALSE(JPEGPrefetcher().Running());
}

// The first picture of the folder the program starts in is prepared as the chooser comes up;
// after each change of folder the chooser's first picture is prepared once its file list has
// stayed as it is for a while, and "Apri" shows it without decoding; pressed at once, "Apri"
// has it decoded from the click on.
TEST_P(DecodeAhead, TheChoosersFirstPictureIsPreparedWhileTheUserStaysThere) {
    dir.MakeDir("sub");
    dir.Write("sub/x.jpg", MakeJpeg(30, 20));
    dir.Write("sub/y.jpg", MakeJpeg(31, 20));
    Start();
    EXPECT_EQ(Target(), "a.jpg") << "from the start, without a wait on the chooser";
    WaitForDecodeAhead();
    // The same folder listed again keeps it.
    FormApri->Directs->SetFileList(FormApri->Files);
    EXPECT_EQ(Target(), "a.jpg");

    // Another folder drops it; its own first picture follows once the user stays there.
    FormApri->Directs->SetDirectory(dir.Path() + "/sub");
    EXPECT_FALSE(JPEGPrefetcher().Holding());
    h->Advance(100);
    FormApri->Directs->SetDirectory(dir.Path());
    FormApri->Directs->SetDirectory(dir.Path() + "/sub");
    h->Advance(249);
    EXPECT_FALSE(JPEGPrefetcher().Holding()) << "each change starts the wait again";
    h->Advance(1);
    EXPECT_EQ(Target(), "x.jpg");
    WaitForDecodeAhead();

    const struct {
        const char* Name;
        bool Idle; // the user stayed on the chooser before "Apri"
        const char* Folder; // nullptr: the chooser's folder as it is
        const char* First;
    } cases[] = {
        {"prepared on the chooser", true, "/sub", "x.jpg"},
        {"pressed at once", false, "", "a.jpg"},
        // The viewer has stepped on, so the picture held is the next step's.
        {"back in the same folder", true, nullptr, "a.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (FormImages->Visible())
            h->Click(FormImages->TBtnDirs);
        if (c.Folder)
            FormApri->Directs->SetDirectory(dir.Path() + c.Folder);
        if (c.Idle) {
            h->Advance(250);
            WaitForDecodeAhead();
            EXPECT_EQ(Target(), c.First);
        } else {
            EXPECT_FALSE(JPEGPrefetcher().Holding());
        }
        const uint64_t taken = JPEGPrefetcher().Adopted();
        const uint64_t decodes = TJPEGImage::DecodeCount();
        h->Click(FormApri->BtnApri);
        Paint();
        EXPECT_EQ(CurrentIndex, 0);
        EXPECT_EQ(FormImages->LInfo->Caption(), std::string("File n. 1 - Nome File : ") + c.First);
        EXPECT_EQ(TJPEGImage::DecodeCount(), decodes + 1) << "painted";
        EXPECT_EQ(JPEGPrefetcher().Adopted(), taken + 1);
        h->Click(FormImages->TBtnAvanti);
        Paint();
        WaitForDecodeAhead();
    }
    EXPECT_TRUE(h->Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeAhead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "SharedWithTheWorker" : "ReadAgain";
                         });

} // namespace
