// SPDX-License-Identifier: MIT
#include "app/Direct.h"
#include "dialogs/Opzioni.h"
#include "support/Glyphs.h"
#include "support/JpegMaker.h"
#include "support/Program.h"
#include "viewer/FImagini.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

// The library's own code for data that does not start like a JPEG file.
std::string NoSoiMessage() { return "JPEG error #" + std::to_string(JERR_NO_SOI) + "."; }

struct Browsing : ::testing::Test {
    TTempDir dir;
    std::unique_ptr<TProgram> program;
    THarness* h = nullptr;
    int dialogs = 0;

    void Start(std::initializer_list<const char*> pictures) {
        for (const char* p : pictures)
            dir.Write(p, MakeJpeg(64, 48, false, 30));
        program = std::make_unique<TProgram>(dir.Path());
        h = &program->H;
        h->OnModal = [this](TForm* f) {
            if (f == FormOpzioni)
                ++dialogs;
        };
    }
    std::string Info() const { return FormImages->LInfo->Caption(); }
    static std::string InfoFor(int number, const std::string& name) {
        return "File n. " + std::to_string(number) + " - Nome File : " + name;
    }
    void Apri() { h->Click(FormApri->BtnApri); }
};

TEST_F(Browsing, NextAndPreviousWrapBothWays) {
    Start({"a.jpg", "b.jpg", "c.jpg"});
    Apri();
    EXPECT_TRUE(FormImages->Visible());
    EXPECT_TRUE(FormImages->Active());
    EXPECT_EQ(Info(), InfoFor(1, "a.jpg"));
    const std::pair<TToolButton*, const char*> steps[] = {
        {FormImages->TBtnAvanti, "b.jpg"},   {FormImages->TBtnAvanti, "c.jpg"},
        {FormImages->TBtnAvanti, "a.jpg"},   {FormImages->TBtnIndietro, "c.jpg"},
        {FormImages->TBtnIndietro, "b.jpg"}, {FormImages->TBtnIndietro, "a.jpg"},
    };
    for (const auto& [button, name] : steps) {
        h->Click(button);
        EXPECT_EQ(FormImages->LInfo->Caption().substr(24), name);
    }
    EXPECT_TRUE(h->Boxes.empty());
}

// The five toolbar glyphs at 1.5, 2 and 3 device pixels per pixel: whole pixels of the
// 16 x 16 pictures, never smoothed.
TEST_F(Browsing, ToolbarGlyphsComeAtTheDevicesResolution) {
    Start({"a.jpg"});
    Apri();
    for (TToolButton* b : {FormImages->TBtnDirs, FormImages->TBtnIndietro, FormImages->TBtnAvanti,
                           FormImages->BtnPlay, FormImages->BtnZoom}) {
        const auto* button = qobject_cast<QAbstractButton*>(b->Widget());
        ASSERT_NE(button, nullptr);
        for (const double ratio : {1.5, 2.0, 3.0})
            EXPECT_EQ(GlyphFault(button->icon(), button->iconSize(), ratio), "")
                << b->Name() << " at " << ratio;
    }
}

TEST_F(Browsing, OnePictureIsShownAgainByEveryStep) {
    Start({"solo.jpg"});
    Apri();
    h->Click(FormImages->TBtnAvanti);
    EXPECT_EQ(CurrentIndex, 0);
    h->Click(FormImages->TBtnIndietro);
    EXPECT_EQ(CurrentIndex, 0);
    h->Click(FormImages->BtnPlay);
    h->Advance(3000);
    EXPECT_EQ(CurrentIndex, 0);
    EXPECT_EQ(Info(), InfoFor(1, "solo.jpg"));
    EXPECT_TRUE(h->Boxes.empty());
}

TEST_F(Browsing, EmptyFolderGivesTheNoticeAtEveryStep) {
    Start({});
    Apri();
    ASSERT_EQ(h->BoxTexts(), std::vector<std::string>{"Nessun file jpg trovato in questa directory"});
    EXPECT_FALSE(FormImages->BtnPlay->Enabled());
    h->Click(FormImages->TBtnAvanti);
    h->Click(FormImages->TBtnIndietro);
    EXPECT_EQ(h->Boxes.size(), 3u);
    EXPECT_EQ(Info(), "Nessun file");
}

TEST_F(Browsing, SlideshowStartsAfterTheDialogTicksEachIntervalAndWraps) {
    Start({"a.jpg", "b.jpg", "c.jpg"});
    Apri();
    h->Click(FormImages->TBtnAvanti);
    h->Click(FormImages->BtnPlay);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(FormImages->Timer1->Enabled());
    // Closing the dialog does not re-enter the viewer: the show goes on from b.
    EXPECT_TRUE(FormImages->Active());
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    h->Advance(999);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    h->Advance(1);
    EXPECT_EQ(Info(), InfoFor(3, "c.jpg"));
    h->Advance(1000);
    EXPECT_EQ(Info(), InfoFor(1, "a.jpg"));
    h->Advance(1000);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));

    // Off: no dialog, no further tick.
    h->Click(FormImages->BtnPlay);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(FormImages->Timer1->Enabled());
    h->Advance(5000);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    EXPECT_TRUE(h->Boxes.empty());
}

TEST_F(Browsing, ReturningFromTheChooserRestartsAtTheFirstPicture) {
    Start({"a.jpg", "b.jpg", "c.jpg"});
    Apri();
    h->Click(FormImages->TBtnAvanti);
    h->Click(FormImages->TBtnAvanti);
    ASSERT_EQ(CurrentIndex, 2);
    // "Apri" again on the same folder.
    Apri();
    EXPECT_EQ(CurrentIndex, 0);
    EXPECT_EQ(Info(), InfoFor(1, "a.jpg"));

    // "Seleziona directory", then a click on "Successiva" of the inactive viewer: it is entered
    // first (back to the first picture), then steps to the second.
    h->Click(FormImages->BtnPlay);
    h->Click(FormImages->TBtnDirs);
    EXPECT_TRUE(FormApri->Active());
    h->Advance(1000); // the slideshow goes on behind the chooser
    EXPECT_EQ(CurrentIndex, 1);
    h->Click(FormImages->TBtnAvanti);
    EXPECT_EQ(CurrentIndex, 1);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    h->Advance(1000);
    EXPECT_EQ(Info(), InfoFor(3, "c.jpg"));
}

TEST_F(Browsing, ClosingTheViewerKeepsTheSlideshowRunning) {
    Start({"a.jpg", "b.jpg", "c.jpg"});
    Apri();
    h->Click(FormImages->BtnPlay);
    FormImages->Close();
    EXPECT_FALSE(FormImages->Visible());
    h->Advance(2000);
    EXPECT_EQ(Info(), InfoFor(3, "c.jpg"));
    Apri();
    EXPECT_EQ(Info(), InfoFor(1, "a.jpg"));
    EXPECT_TRUE(FormImages->BtnPlay->Down());
    h->Advance(1000);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
}

TEST_F(Browsing, ErrorsDuringTheSlideshowAreReportedOncePerTick) {
    Start({"a.jpg", "b.jpg", "c.jpg"});
    dir.Write("b.jpg", "not a picture");
    Apri();
    h->Click(FormImages->BtnPlay);
    h->Advance(1000);
    EXPECT_EQ(h->BoxTexts(), std::vector<std::string>{NoSoiMessage()});
    EXPECT_TRUE(FormImages->Timer1->Enabled());
    h->Advance(1000);
    EXPECT_EQ(Info(), InfoFor(3, "c.jpg"));
    EXPECT_EQ(h->Boxes.size(), 1u);
}

TEST_F(Browsing, ChooserMovedToASmallerFolderDuringTheSlideshow) {
    dir.MakeDir("sub");
    dir.Write("sub/x.jpg", MakeJpeg(8, 8));
    Start({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    Apri();
    h->Click(FormImages->TBtnAvanti); // position 1
    h->Click(FormImages->BtnPlay);
    // Back to the chooser, a press over the folder list links the file list, and the user
    // opens the subfolder, which holds one picture.
    h->Click(FormImages->TBtnDirs);
    h->Click(FormApri->Directs);
    TDirectoryListBox* dirs = FormApri->Directs;
    dirs->SetDirectory(dirs->GetItemPath(dirs->Items()->Count() - 1));
    ASSERT_EQ(FormApri->Files->Items()->Count(), 1);
    h->Boxes.clear();
    // The position is past the new count, so the tick never wraps: old names are looked up
    // in the new folder, then the positions run past the end of the names.
    h->Advance(5000);
    EXPECT_EQ(h->BoxTexts(), (std::vector<std::string>{
                                 "Cannot open file c.jpg.", "Cannot open file d.jpg.",
                                 "Cannot open file e.jpg.", "List index out of bounds (5)",
                                 "List index out of bounds (6)"}));
    EXPECT_EQ(CurrentIndex, 6);
    // Entering the viewer again starts over at the first position; with one file listed now,
    // "Successiva" wraps straight back to it, and the old first name is not in this folder.
    h->Boxes.clear();
    h->Click(FormImages->TBtnAvanti);
    EXPECT_EQ(CurrentIndex, 0);
    EXPECT_EQ(h->BoxTexts(), (std::vector<std::string>{"Cannot open file a.jpg.",
                                                       "Cannot open file a.jpg."}));
}

} // namespace
