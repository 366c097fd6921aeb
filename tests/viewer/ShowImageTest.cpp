// SPDX-License-Identifier: MIT
#include "app/Direct.h"
#include "support/JpegMaker.h"
#include "support/Program.h"
#include "viewer/FImagini.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/os/FileSystem.h"
#include "platform/os/MountTable.h"
#include "platform/os/PosixFileSystem.h"

#include <filesystem>
#include <unistd.h>

namespace {

// The viewer shown, in a normal window of the given outer size.
struct Viewer : ::testing::Test {
    // Declared before program so that it is destroyed after it: members go in reverse order, and
    // the program runs on this folder.
    TTempDir dir;
    std::unique_ptr<TProgram> program;
    // Points into program and owns nothing; it is null until Start has run.
    THarness* h = nullptr;

    void Start() {
        program = std::make_unique<TProgram>(dir.Path());
        h = &program->H;
    }
    // Needs Start first. The boxes are cleared only after the events have run, so whatever showing
    // the form reports is gone as well.
    void ShowViewer(int outerWidth, int outerHeight) {
        FormImages->Show();
        FormImages->SetWindowState(TWindowState::wsNormal);
        FormImages->SetBounds(0, 0, outerWidth, outerHeight);
        h->Process();
        // Entering the viewer with no names gave the notice; the tests start after it.
        h->Boxes.clear();
    }
    // Replaces the whole list directly, without reading the folder, so a test can list a name that
    // has no file or list one name twice.
    void Names(std::initializer_list<std::string> names) {
        ImageNames->Assign(std::vector<std::string>(names));
    }
};

// One row: the picture's size in its file, the window's outer size, and the control size expected
// from the two.
struct FitCase {
    int pictureWidth, pictureHeight;
    int outerWidth, outerHeight;
    int controlWidth, controlHeight;
};

// The expected sizes follow one rule. The height A is the outer height less 90, and the width is A
// times the picture's ratio. If that width exceeds the outer width, the width becomes the outer
// width less 50 and the height follows from it. With 3000x1000 in 1032x746, A is 656 and the width
// would be 1968, so it becomes 982 and the height 982 / 3, rounded to 327.
TEST_F(Viewer, FitsThePictureByHeaderSizeAndOuterWindowSize) {
    const FitCase cases[] = {
        {1600, 1200, 1032, 746, 875, 656},
        {1200, 1600, 1032, 746, 492, 656},
        {1000, 656, 1032, 746, 1000, 656}, // between width - 50 and width: not reduced
        {3000, 1000, 1032, 746, 982, 327},
        {100, 200, 1032, 745, 328, 655},   // Round(327.5) goes to the even 328
        {100, 200, 1032, 747, 328, 657},   // Round(328.5) goes to the even 328
        {200, 100, 1033, 746, 983, 492},   // Round(491.5) goes to the even 492
        {1, 1400, 1032, 746, 0, 656},      // A / r below 0.5: nothing of it shows
        {1600, 1200, 120, 80, 0, 0},       // A below zero: sizes below zero become zero
        {200, 100, 40, 300, 0, 0},         // outer width below 50: likewise
    };
    Start();
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.pictureWidth) + "x" +
                                 std::to_string(c.pictureHeight) + ".jpg";
        dir.Write(name, MakeJpeg(c.pictureWidth, c.pictureHeight, false, 30));
        ShowViewer(c.outerWidth, c.outerHeight);
        Names({name});
        FormImages->ShowImage(0);
        SCOPED_TRACE(name);
        EXPECT_EQ(FormImages->Immagine->Width(), c.controlWidth);
        EXPECT_EQ(FormImages->Immagine->Height(), c.controlHeight);
        EXPECT_EQ(FormImages->Immagine->Left(), 0);
        EXPECT_EQ(FormImages->Immagine->Top(), 41);
        EXPECT_TRUE(FormImages->Immagine->Stretch());
        EXPECT_EQ(FormImages->Immagine->Align(), TAlign::alNone);
        EXPECT_EQ(FormImages->LInfo->Caption(), "File n. 1 - Nome File : " + name);
    }
    EXPECT_EQ(h->BoxTexts(), std::vector<std::string>{});
}

// The tall picture is fitted first, to 656 * 1200 / 1600 = 492 wide. Fitting the wide one would
// give 875, so a width still at 492 shows that the second call left the size alone.
TEST_F(Viewer, WithoutFitTheControlKeepsItsSizeAndDrawsUnstretched) {
    dir.Write("tall.jpg", MakeJpeg(1200, 1600, false, 30));
    dir.Write("wide.jpg", MakeJpeg(1600, 1200, false, 30));
    Start();
    ShowViewer(1032, 746);
    Names({"tall.jpg", "wide.jpg"});
    FormImages->ShowImage(0);
    ASSERT_EQ(FormImages->Immagine->Width(), 492);
    FormImages->BtnZoom->SetDown(false);
    FormImages->ShowImage(1);
    EXPECT_FALSE(FormImages->Immagine->Stretch());
    EXPECT_EQ(FormImages->Immagine->Width(), 492);
    EXPECT_EQ(FormImages->Immagine->Height(), 656);
    EXPECT_EQ(FormImages->LInfo->Caption(), "File n. 2 - Nome File : wide.jpg");
}

TEST_F(Viewer, EmptyListGivesTheNoticeAndDisablesPlayOnly) {
    Start();
    ShowViewer(1032, 746);
    const int w = FormImages->Immagine->Width();
    // With an empty list the index must not matter: the first, one past the end and a negative one
    // all give the same notice, not an index error.
    for (int index : {0, 3, -1}) {
        h->Boxes.clear();
        FormImages->ShowImage(index);
        ASSERT_EQ(h->Boxes.size(), 1u);
        EXPECT_EQ(h->Boxes[0].Text, "Nessun file jpg trovato in questa directory");
        EXPECT_EQ(h->Boxes[0].Caption, "ZRV Pictavo 1.0");
        EXPECT_EQ(h->Boxes[0].Icon, TMsgBoxIcon::None);
        EXPECT_FALSE(FormImages->BtnPlay->Enabled());
        EXPECT_EQ(FormImages->LInfo->Caption(), "Nessun file");
        EXPECT_EQ(FormImages->Immagine->Width(), w);
        EXPECT_EQ(FormImages->Immagine->Align(), TAlign::alClient);
    }
}

TEST_F(Viewer, FailuresReportTheirMessageAndLeaveTheShownPicture) {
    dir.Write("a.jpg", MakeJpeg(1600, 1200, false, 30));
    dir.Write("text.jpg", "this is not a picture\n");
    dir.Write("empty.jpg", "");
    Start();
    ShowViewer(1032, 746);
    Names({"a.jpg", "mare.jpg", "text.jpg", "empty.jpg", "a.jpg"});
    FormImages->ShowImage(0);
    ASSERT_TRUE(h->Boxes.empty());

    // The table below keeps only a pointer to this text, so the string has to outlive the loop.
    const std::string noSoi = "JPEG error #" + std::to_string(JERR_NO_SOI) + ".";
    struct Case {
        int index;
        // The list has five names, so 5 is the first index past its end. The empty file fails here
        // while fit is on; with fit off the same kind of file gets its caption and fails only at
        // drawing.
        const char* message;
    } cases[] = {
        {5, "List index out of bounds (5)"},
        {1, "Cannot open file mare.jpg."},
        {2, noSoi.c_str()},
        {3, "Invalid floating point operation."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        h->Boxes.clear();
        // Play is switched off first, so finding it enabled afterwards proves that ShowImage
        // enabled it even though the load failed.
        FormImages->BtnPlay->SetEnabled(false);
        // Set beforehand to show that a failure does not put the index back, although caption and
        // picture stay those of the first file.
        CurrentIndex = c.index;
        SafeCall([&] { FormImages->ShowImage(c.index); });
        ASSERT_EQ(h->Boxes.size(), 1u);
        EXPECT_EQ(h->Boxes[0].Text, c.message);
        EXPECT_EQ(h->Boxes[0].Icon, TMsgBoxIcon::Stop);
        EXPECT_TRUE(FormImages->BtnPlay->Enabled());
        EXPECT_EQ(FormImages->LInfo->Caption(), "File n. 1 - Nome File : a.jpg");
        EXPECT_EQ(FormImages->Immagine->Width(), 875);
        EXPECT_EQ(FormImages->Immagine->Height(), 656);
        EXPECT_EQ(CurrentIndex, c.index);
    }
    // The control still shows its own copy of the first picture.
    ASSERT_NE(FormImages->Immagine->Picture()->Graphic(), nullptr);
    // This is the picture's own width, not the control's fitted 875.
    EXPECT_EQ(FormImages->Immagine->Picture()->Width(), 1600);
}

TEST_F(Viewer, EmptyFileWithoutFitNamesTheFileAndFailsOnlyWhenDrawn) {
    dir.Write("empty.jpg", "");
    Start();
    ShowViewer(1032, 746);
    Names({"empty.jpg"});
    FormImages->BtnZoom->SetDown(false);
    SafeCall([&] { FormImages->ShowImage(0); });
    EXPECT_EQ(FormImages->LInfo->Caption(), "File n. 1 - Nome File : empty.jpg");
    h->Process();
    FormImages->Immagine->Invalidate();
    h->Process();
    // One box is expected over both rounds of events, so a repeated paint must not report the
    // fault again.
    ASSERT_EQ(h->Boxes.size(), 1u);
    EXPECT_EQ(h->Boxes[0].Text.rfind("JPEG error #", 0), 0u) << h->Boxes[0].Text;
}

// mare.jpg exists in both folders and solo.jpg only in the first. After the move the first still
// loads and the second fails, which shows that the list holds bare names and not the folder they
// came from.
TEST_F(Viewer, NamesResolveAgainstTheCurrentFolderAtLoadTime) {
    const std::string other = dir.MakeDir("other");
    dir.Write("mare.jpg", MakeJpeg(1600, 1200, false, 30));
    std::filesystem::copy_file(dir.Path() + "/mare.jpg", other + "/mare.jpg");
    dir.Write("solo.jpg", MakeJpeg(10, 10, false, 30));
    Start();
    ShowViewer(1032, 746);
    Names({"mare.jpg", "solo.jpg"});
    // The chooser moves to another folder without "Apri".
    ASSERT_EQ(chdir(other.c_str()), 0);
    InstallFileSystem(std::make_unique<TPosixFileSystem>(SystemDrives()));
    SafeCall([&] { FormImages->ShowImage(0); });
    EXPECT_TRUE(h->Boxes.empty()); // the same name in the new folder is shown without a word
    SafeCall([&] { FormImages->ShowImage(1); });
    ASSERT_EQ(h->Boxes.size(), 1u);
    EXPECT_EQ(h->Boxes[0].Text, "Cannot open file solo.jpg.");
}

} // namespace
