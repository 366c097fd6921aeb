// SPDX-License-Identifier: MIT
// The chooser as it comes up: its design, the start-up folder in all three controls, the
// drive box's entries, and the ways it ends.

#include "ChooserFixture.h"
#include "support/Glyphs.h"

#include "dialogs/About.h"
#include "viewer/FImagini.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

TEST_F(Chooser, StartsOnTheCurrentFolderWithItsOwnEntrySelectedAndNoHint) {
    MakeDir("c/foto/estate");
    MakeDir("c/foto/Autunno");
    for (const char* f : {"b.jpg", "A.JPG", "note.txt"})
        MakeFile(std::string("c/foto/") + f);
    Start("C:\\foto");

    EXPECT_EQ(FormApri->Caption(), "ZRV Pictavo 1.0");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"A.JPG", "b.jpg"}));
    EXPECT_EQ(FormApri->Files->Directory(), "C:\\foto");
    TDirectoryListBox* dirs = FormApri->Directs;
    EXPECT_EQ(dirs->Directory(), "C:\\foto");
    EXPECT_EQ(Names(dirs->Items()),
              (std::vector<std::string>{"C:\\", "foto", "Autunno", "estate"}));
    // The path part holds the root and foto; the entries from index 2 on are subfolders.
    EXPECT_EQ(dirs->PathCount(), 2);
    EXPECT_EQ(dirs->ItemIndex(), 1);
    EXPECT_EQ(dirs->EntryPicture(0), TFilePicture::OpenFolder);
    EXPECT_EQ(dirs->EntryPicture(1), TFilePicture::CurrentFolder);
    EXPECT_EQ(dirs->EntryPicture(2), TFilePicture::ClosedFolder);
    EXPECT_EQ(Hint(), "");
    EXPECT_EQ(FormApri->Files->ActiveHint(), "");
    EXPECT_EQ(Cwd(), "C:\\foto");
    // The drive box chose the current drive and, through DrivesChange, linked itself.
    EXPECT_EQ(FormApri->Drives->Drive(), 'c');
    EXPECT_EQ(FormApri->Drives->ItemIndex(), 0);
    EXPECT_EQ(FormApri->Drives->DirList(), dirs);
    // The folder list has no file list linked to it, so Files got its folder from elsewhere than
    // the list's own link.
    EXPECT_EQ(dirs->FileList(), nullptr);
    EXPECT_EQ(FormApri->ActiveControl(), FormApri->Drives);
    EXPECT_TRUE(H->Boxes.empty());
}

TEST_F(Chooser, StartedFromADriveRootTheRootIsTheOnlyPathEntryAndIsSelected) {
    MakeDir("c/foto");
    MakeFile("c/radice.jpg");
    Start("C:\\");
    TDirectoryListBox* dirs = FormApri->Directs;
    EXPECT_EQ(Names(dirs->Items()), (std::vector<std::string>{"C:\\", "foto"}));
    EXPECT_EQ(dirs->PathCount(), 1);
    EXPECT_EQ(dirs->ItemIndex(), 0);
    // The root is both the first path entry and the current folder; the current folder's picture
    // wins over the open one.
    EXPECT_EQ(dirs->EntryPicture(0), TFilePicture::CurrentFolder);
    EXPECT_EQ(FileNames(), std::vector<std::string>{"radice.jpg"});
}

TEST_F(Chooser, EntriesAreIndentedByTheirPlaceInThePath) {
    MakeDir("c/a/b/sub");
    Start("C:\\a\\b");
    TDirectoryListBox* dirs = FormApri->Directs;
    ASSERT_EQ(Names(dirs->Items()), (std::vector<std::string>{"C:\\", "a", "b", "sub"}));
    // Path entry i at 4i+2; subfolders at 4 x (backslashes in "C:\a\b") + 6.
    EXPECT_EQ(dirs->EntryIndent(0), 2);
    // Entry 1 stands at 4 x 1 + 2 = 6. The path has two backslashes, so the subfolder stands at 4
    // x 2 + 6 = 14, one step of 4 beyond "b" at 10.
    EXPECT_EQ(dirs->EntryIndent(1), 6);
    EXPECT_EQ(dirs->EntryIndent(2), 10);
    EXPECT_EQ(dirs->EntryIndent(3), 14);
    // What is drawn follows: the picture's first column sits at the indent.
    const QImage shot = dirs->Widget()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        const TRect r = dirs->ItemRect(i);
        const int y = (r.Top + r.Bottom) / 2;
        int x = r.Left;
        // The background is sampled near the right edge, away from picture and text: for the
        // selected entry on the scanned row itself, for the others on their top row.
        const QRgb background = shot.pixel(r.Right - 2, i == dirs->ItemIndex() ? y : r.Top);
        // Runs from the left edge to the first pixel that differs. An entry with nothing drawn
        // would run to the right edge and fail the comparison.
        while (x < r.Right && shot.pixel(x, y) == background)
            ++x;
        EXPECT_EQ(x - r.Left, dirs->EntryIndent(i)) << "entry " << i;
    }
}

TEST_F(Chooser, DriveBoxListsEveryDriveWithLabelOrNetworkNameInLowerCase) {
    // A remote drive with a label but no network name, which is shown in brackets like a local
    // one; drive n: has a network name and shows that without brackets.
    Drives.Set('m', {.Root = Native("d"), .Kind = TDriveKind::Remote, .Label = "Archivio"});
    // The ampersand must come out as a plain character and not be taken for a shortcut mark.
    Drives.Set('t', {.Root = Native("d"), .Kind = TDriveKind::RamDisk, .Label = "Temp&Co"});
    Start("C:\\");
    TDriveComboBox* box = FormApri->Drives;
    EXPECT_EQ(Names(box->Items()),
              (std::vector<std::string>{"c: [sistema]", "d: [dati]", "e: []", "m: [archivio]",
                                        "n: //nas/foto", "r:", "t: [temp&co]"}));
    const TDriveKind kinds[] = {TDriveKind::Fixed,  TDriveKind::Fixed,  TDriveKind::CDRom,
                                TDriveKind::Remote, TDriveKind::Remote, TDriveKind::Removable,
                                TDriveKind::RamDisk};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(box->ItemKind(i), kinds[i]) << i;
    // Labels are read once, when the box is built; the removable drive is never touched.
    EXPECT_EQ(Fs->VolumeReads('r'), 0);
    EXPECT_EQ(Fs->VolumeReads('e'), 1);
    EXPECT_GE(box->ItemHeight(), 14);
}

TEST_F(Chooser, UpperCaseTextCaseShowsLettersAndLabelsInCapitals) {
    // The mixed case of the name shows that the capitals come from the text case and not from the
    // stored name.
    Drives.Set('n', {.Root = Native("n"), .Kind = TDriveKind::Remote, .NetworkName = "//nas/Foto"});
    Start("C:\\");
    TDriveComboBox* box = FormApri->Drives;
    box->SetTextCase(TTextCase::tcUpperCase);
    // The drives here are c, d, e and n, so n: has index 3.
    EXPECT_EQ(box->Items()->Strings(3), "N: //NAS/FOTO");
    // The text case reaches the letter that Drive() returns too, so code comparing it must allow
    // for both cases.
    EXPECT_EQ(box->Drive(), 'C');
    EXPECT_EQ(box->ItemIndex(), 0);
}

// The expected place, tab order, hint and pointer of one control, which is looked up by its name.
struct TDesignRow {
    const char* name;
    int left, top, width, height, tabOrder;
    const char* hint;
    TCursor cursor;
};

TEST_F(Chooser, ControlsStandWhereTheDesignPutsThem) {
    Start("C:\\");
    const TDesignRow rows[] = {
        {"Drives", 13, 13, 202, 19, 0, "Cambia drive", crDefault},
        {"Directs", 13, 39, 202, 280, 1, "Seleziona una directory con files JPG", crHandPoint},
        {"BtnApri", 228, 215, 163, 26, 2, "Visualizza le immagini su questa directory", crDefault},
        {"BitBtn2", 228, 286, 163, 27, 3, "Chiudi il programma :-(", crDefault},
        {"Files", 228, 39, 163, 163, 4, "", crNo},
        {"BitBtn1", 228, 254, 163, 20, 5, "Cliccami e leggimi :-)", crDefault},
    };
    for (const TDesignRow& row : rows) {
        auto* c = FindControl<TControl>(FormApri, row.name);
        ASSERT_NE(c, nullptr) << row.name;
        // Rect takes the right and bottom edges where the table holds sizes: Drives, at 13, 13 and
        // 202 by 19, becomes 13, 13, 215, 32. The widget's geometry is checked as well, so that
        // the control and its widget cannot drift apart.
        EXPECT_EQ(c->BoundsRect(),
                  Rect(row.left, row.top, row.left + row.width, row.top + row.height))
            << row.name;
        const QRect g = c->Widget()->geometry();
        EXPECT_EQ(g, QRect(row.left, row.top, row.width, row.height)) << row.name;
        EXPECT_EQ(c->TabOrder(), row.tabOrder) << row.name;
        EXPECT_EQ(c->Hint(), row.hint) << row.name;
        EXPECT_EQ(c->Cursor(), row.cursor) << row.name;
        EXPECT_TRUE(c->ShowHint()) << row.name;
        EXPECT_EQ(c->Font().Height, -10) << row.name;
    }
    EXPECT_EQ(FormApri->ClientWidth(), 405);
    EXPECT_EQ(FormApri->ClientHeight(), 336);
    EXPECT_EQ(FormApri->BorderStyle(), TBorderStyle::bsDialog);
    // The system menu must be the only icon in the border.
    EXPECT_EQ(FormApri->BorderIcons(), unsigned{biSystemMenu});
    EXPECT_EQ(FormApri->Directs->ItemHeight(), 16);
    EXPECT_EQ(FormApri->Files->ItemHeight(), 13);
    EXPECT_EQ(FormApri->Files->Mask(), "*.jpg");
    EXPECT_EQ(FormApri->BtnApri->Caption(), "Apri");
    EXPECT_EQ(FormApri->BtnApri->NumGlyphs(), 2);
    EXPECT_EQ(FormApri->BitBtn1->Caption(), "About");
    EXPECT_EQ(FormApri->BitBtn2->Caption(), "&Close");
    EXPECT_EQ(FormApri->BitBtn2->Kind(), TBitBtnKind::bkClose);
    for (TBitBtn* b : {FormApri->BtnApri, FormApri->BitBtn1, FormApri->BitBtn2})
        EXPECT_FALSE(b->Default());
    // Tab walks the controls in the designed order.
    std::vector<TControl*> order;
    // The active control is noted before each Tab, so the first one recorded is the control that
    // has the focus at the start.
    for (int i = 0; i < 6; ++i) {
        order.push_back(FormApri->ActiveControl());
        H->Key(VK_TAB);
    }
    EXPECT_EQ(order,
              (std::vector<TControl*>{FormApri->Drives, FormApri->Directs, FormApri->BtnApri,
                                      FormApri->BitBtn2, FormApri->Files, FormApri->BitBtn1}));
}

// On a screen of 1.5, 2 or 3 device pixels per pixel the buttons' pictures are enlarged by
// whole pixels and the Close kind's glyph is drawn at the device's size: none is smoothed.
TEST_F(Chooser, ButtonGlyphsComeAtTheDevicesResolution) {
    Start("C:\\");
    for (TBitBtn* b : {FormApri->BtnApri, FormApri->BitBtn1, FormApri->BitBtn2}) {
        const auto* button = qobject_cast<QAbstractButton*>(b->Widget());
        ASSERT_NE(button, nullptr);
        // Only BitBtn2 is of the Close kind, and the last argument tells the check so. An empty
        // answer means that no fault was found.
        for (const double ratio : {1.5, 2.0, 3.0})
            EXPECT_EQ(GlyphFault(button->icon(), button->iconSize(), ratio, b == FormApri->BitBtn2),
                      "")
                << b->Name() << " at " << ratio;
    }
}

TEST_F(Chooser, AboutShowsTheAboutBoxModally) {
    Start("C:\\");
    TForm* shown = nullptr;
    bool chooserBlocked = false;
    // The hook runs while the box is up, the only moment at which the blocking can be observed;
    // the results are kept in locals and checked after the click has returned.
    H->OnModal = [&](TForm* f) {
        shown = f;
        chooserBlocked = H->App().ModalLevel() > 0;
    };
    H->Click(FormApri->BitBtn1);
    EXPECT_EQ(shown, AboutBox);
    EXPECT_TRUE(chooserBlocked);
    // The same form is hidden again once the click is over, and the program goes on running.
    EXPECT_FALSE(AboutBox->Visible());
    EXPECT_FALSE(H->App().Terminated());
}

// A named way to end the program, given the harness of its own round.
struct TCloseWay {
    const char* name;
    std::function<void(THarness&)> close;
};

TEST_F(Chooser, EveryWayOfClosingEndsTheProgram) {
    const TCloseWay ways[] = {
        {"close button", [](THarness& h) { h.Click(FormApri->BitBtn2); }},
        {"Alt+C",
         [](THarness& h) {
             // Offscreen windows are never activated by the platform; a window manager would.
             QApplication::setActiveWindow(FormApri->Widget());
             // The letter comes from the caption "&Close". The key is sent to the drive box, so
             // the shortcut has to work while another control has the focus.
             h.Key('C', ssAlt, FormApri->Drives);
             QTest::qWait(250); // a mnemonic presses its button visibly, for 100 ms
         }},
        {"close box",
         [](THarness& h) {
             FormApri->Widget()->close();
             h.Process();
         }},
        {"with the viewer open",
         [](THarness& h) {
             h.Click(FormApri->BtnApri);
             // The chooser is closed while the viewer is open, and this too must end the whole
             // program, not just the one form.
             FormApri->Close();
         }},
    };
    for (const TCloseWay& way : ways) {
        Start("C:\\");
        way.close(*H);
        EXPECT_TRUE(H->App().Terminated()) << way.name;
        // A terminated program cannot serve the next round, so its harness is dropped and Start is
        // called afresh. The harness goes before the file system is taken away.
        H.reset();
        InstallFileSystem(nullptr);
    }
}

} // namespace
