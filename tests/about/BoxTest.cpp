// SPDX-License-Identifier: MIT
// The about box as the chooser opens it: its window, its contents, the keyboard, and where it
// opens.

#include "AboutFixture.h"

#include <QApplication>

#include <algorithm>

namespace {

// Works on a harness of its own instead of TAboutProgram, because the real chooser has to exist
// for its button to be clicked.
TEST(AboutBoxStartUp, TheChoosersAboutButtonShowsTheBoxModally) {
    THarness h;
    h.App().SetTitle("ZRV Pictavo 1.0");
    h.App().CreateForm(FormApri);
    h.App().CreateForm(FormImages);
    h.App().CreateForm(FormOpzioni);
    h.App().CreateForm(AboutBox);
    h.App().ShowMainForm();
    // The checks in the handler run only if a box opens. Without this flag the test would pass
    // when the button did nothing.
    bool seen = false;
    h.OnModal = [&](TForm* f) {
        seen = true;
        EXPECT_EQ(f, AboutBox);
        EXPECT_TRUE(AboutBox->Modal());
        EXPECT_TRUE(AboutBox->Visible());
        EXPECT_TRUE(AboutBox->Active());
    };
    // The modal run happens inside this click, so the lines after it see the state once the box
    // has closed: hidden, with the chooser active again.
    h.Click(FormApri->BitBtn1);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(AboutBox->Visible());
    EXPECT_TRUE(FormApri->Active());
}

TEST_F(AboutTest, FixedDialogOfItsDesignedSizeFirstCentredOnTheScreen) {
    Open([&] {
        EXPECT_EQ(AboutBox->Caption(), "About");
        EXPECT_EQ(AboutBox->ClientWidth(), 298);
        EXPECT_EQ(AboutBox->ClientHeight(), 270);
        QWidget* w = AboutBox->Widget();
        // Equal minimum and maximum sizes are what fixes a Qt widget's size.
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Centring uses the outer width, frame included, and stops at 0 when the box is wider than
        // the screen. A width of 300 on a screen of 1024 gives 362.
        EXPECT_EQ(AboutBox->Left(), std::max((Screen()->Width() - AboutBox->Width()) / 2, 0));
        EXPECT_EQ(AboutBox->Top(), std::max((Screen()->Height() - AboutBox->Height()) / 2, 0));
    });
}

TEST_F(AboutTest, ContentsAndHintsAsDesigned) {
    EXPECT_EQ(AboutBox->ProductName->Caption(), "ZRV Pictavo");
    EXPECT_EQ(AboutBox->Version->Caption(), "1.0");
    EXPECT_EQ(AboutBox->Comments->Caption(), "Thanks to Fe Software for FEJpeg Unit");
    const auto& lines = AboutBox->Memo1->Lines();
    // An assertion that ends the test here, since the indexing below would read out of range in a
    // shorter list.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], " ");
    EXPECT_EQ(lines[5], "una e-mail cliccando su uno degli ");
    EXPECT_TRUE(AboutBox->Memo1->ReadOnly());
    EXPECT_LT(AboutBox->Memo1->VisibleLineCount(), 9) << "the rest is reached by scrolling";

    // Two different addresses under a reserved example domain, each its own link's target.
    for (TLMDSimpleLabel* link : {Link1(), Link2()}) {
        const std::string& a = link->Caption();
        EXPECT_NE(a.find('@'), std::string::npos) << a;
        EXPECT_TRUE(a.ends_with(".example") || a.ends_with("example.com") ||
                    a.ends_with("example.org") || a.ends_with("example.net"))
            << a;
        EXPECT_EQ(link->Jump(), "mailto:" + a);
        EXPECT_EQ(link->JumpMode(), TJumpMode::jmInternet);
        EXPECT_EQ(link->ActiveHint(), "Scrivimi");
    }
    EXPECT_NE(Link1()->Caption(), Link2()->Caption());
    // Each link sized to its address, and the first one ending before the second begins.
    EXPECT_LT(Link1()->Left() + Link1()->Width(), Link2()->Left());
    // The second link is measured against the panel's client area, so a longer address must not
    // run past its right edge.
    EXPECT_LE(Link2()->Left() + Link2()->Width(), AboutBox->Panel1->ClientWidth());

    for (TControl* c : std::initializer_list<TControl*>{
             AboutBox, AboutBox->Panel1, AboutBox->ProductName, AboutBox->Version,
             AboutBox->Comments, AboutBox->OKButton, AboutBox->Memo1})
        EXPECT_EQ(c->ActiveHint(), "") << c->Name() << ": hints are for the links alone";
}

TEST_F(AboutTest, ProgramIconIsTheStoredPictureStretchedOverTheControl) {
    TImage* icon = AboutBox->ProgramIcon;
    // Ends the test before the null pointer would be used on the next lines.
    ASSERT_NE(icon->Picture()->Graphic(), nullptr);
    EXPECT_EQ(icon->Picture()->Width(), 32);
    EXPECT_EQ(icon->Picture()->Height(), 32);
    Open([&] {
        const QImage shown = icon->Widget()->grab().toImage();
        // The 32 x 32 picture has to fill 65 x 57, so the scale differs by axis. The last pixel is
        // at (64, 56), which is why the corners below use those numbers.
        ASSERT_EQ(shown.size(), QSize(65, 57));
        // The black frame reaches every edge of the control; cyan just inside it.
        for (QPoint corner : {QPoint(0, 0), QPoint(64, 0), QPoint(0, 56), QPoint(64, 56)})
            EXPECT_EQ(shown.pixelColor(corner), QColor(0, 0, 0)) << corner.x() << "," << corner.y();
        // Scaled back by 32/65 and 32/57, this pixel comes from about column 2, row 2 of the
        // picture, inside the frame.
        EXPECT_EQ(shown.pixelColor(4, 4), QColor(0, 255, 255));
    });
}

TEST_F(AboutTest, MemoHasTheFocusFirstKeepsEnterAndTabMovesToOK) {
    const TModalResult r = Open([&] {
        EXPECT_TRUE(AboutBox->Memo1->Focused());
        // Enter goes to the focused memo here. It must neither press OK nor add a line, which is
        // why the count of 9 is checked again below.
        h.Key(VK_RETURN);
        EXPECT_TRUE(AboutBox->Visible()) << "Enter in the memo closed the box";
        EXPECT_EQ(AboutBox->ModalResult(), mrNone);
        EXPECT_EQ(AboutBox->Memo1->Lines().size(), 9u);
        h.Key(VK_TAB);
        EXPECT_TRUE(AboutBox->OKButton->Focused());
        // The same key now ends the box, because Tab has moved the focus to the button.
        h.Key(VK_RETURN);
        EXPECT_EQ(AboutBox->ModalResult(), mrOk);
    });
    EXPECT_EQ(r, mrOk);
}

TEST_F(AboutTest, ClosesWithOKOrTheCloseBoxButNotWithEscape) {
    // Every row gives a way to close the box, run inside the modal loop, and the result ShowModal
    // must then return.
    struct {
        const char* how;
        std::function<void()> act;
        TModalResult result;
    } const cases[] = {
        {"click on OK", [&] { h.Click(AboutBox->OKButton); }, mrOk},
        {"space bar on OK", [&] { h.Key(VK_SPACE, 0, AboutBox->OKButton); }, mrOk},
        {"Enter on OK", [&] { h.Key(VK_RETURN, 0, AboutBox->OKButton); }, mrOk},
        {"close box", [&] { AboutBox->Widget()->close(); }, mrCancel},
        {"Escape, then the close box",
         [&] {
             // Escape is tried on both the memo and the button. The checks after it show that it
             // left no result, so mrCancel comes from the close box alone.
             h.Key(VK_ESCAPE, 0, AboutBox->Memo1);
             h.Key(VK_ESCAPE, 0, AboutBox->OKButton);
             EXPECT_TRUE(AboutBox->Visible());
             EXPECT_EQ(AboutBox->ModalResult(), mrNone);
             AboutBox->Widget()->close();
         },
         mrCancel},
    };
    for (const auto& c : cases) {
        // One box serves all the rows, so the mrOk of the first three must not linger into the
        // rows that expect mrCancel.
        EXPECT_EQ(Open(c.act), c.result) << c.how;
        EXPECT_FALSE(AboutBox->Visible()) << c.how;
    }
    // No way of closing the box may set off a link.
    EXPECT_TRUE(shell.Opened.empty());
}

} // namespace
