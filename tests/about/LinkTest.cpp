// SPDX-License-Identifier: MIT
// The about box's two links: what a press, a click and a failed launch do to them, and what
// they hand to the shell.

#include "AboutFixture.h"

#include <QAccessible>
#include <QCursor>
#include <QTest>

namespace {

TEST_F(AboutTest, ClickOpensTheMailLinkAfterTheLabelsOwnClickEvent) {
    std::vector<std::string> log;
    shell.Log = &log;
    Link1()->OnClick = [&](TObject*) { log.push_back("OnClick"); };
    Open([&] {
        EXPECT_TRUE(Shows(Link1(), kBlue));
        h.Click(Link1());
        EXPECT_EQ(log, (std::vector<std::string>{"OnClick", "open " + Mail1()}));
        EXPECT_TRUE(Shows(Link1(), kPurple));
        // Blue has to be gone altogether: a link drawn partly in each colour would pass the purple
        // check alone.
        EXPECT_FALSE(Shows(Link1(), kBlue));
        EXPECT_TRUE(Shows(Link2(), kBlue)) << "the other link is not visited";
        h.Click(Link2());
        // A visited link still opens at every click.
        h.Click(Link1());
    });
    // Three clicks, three launches: having been visited does not stop the first link from opening
    // again.
    EXPECT_EQ(shell.Opened, (std::vector<std::string>{Mail1(), Mail2(), Mail1()}));
    EXPECT_TRUE(h.Boxes.empty());
}

TEST_F(AboutTest, ReleasedOffTheLinkItTurnsPurpleButOpensNothing) {
    Link1()->OnClick = [](TObject*) { ADD_FAILURE() << "clicked"; };
    Open([&] {
        // 20 pixels past the right edge at half height, so the pointer leaves the label sideways
        // only.
        const int outsideX = Link1()->Width() + 20, y = Link1()->Height() / 2;
        h.Press(Link1());
        // Checked before the release, because the colour follows the press and not the completed
        // click.
        EXPECT_TRUE(Shows(Link1(), kPurple)) << "purple from the press on";
        h.MoveMouse(Link1(), outsideX, y, true);
        h.Release(Link1(), TMouseButton::mbLeft, outsideX, y);
        EXPECT_TRUE(Shows(Link1(), kPurple));
        // Only a failed launch disables a link, and none was tried here.
        EXPECT_TRUE(Link1()->Enabled());
    });
    EXPECT_TRUE(shell.Opened.empty());
}

TEST_F(AboutTest, OtherButtonsNeitherColourNorOpen) {
    Open([&] {
        for (TMouseButton b : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
            h.Click(Link1(), b);
            EXPECT_TRUE(Shows(Link1(), kBlue));
            // The flag is checked along with the colour, so a link marked as visited but not yet
            // redrawn would be caught.
            EXPECT_FALSE(Link1()->Visited());
        }
    });
    EXPECT_TRUE(shell.Opened.empty());
}

TEST_F(AboutTest, DoubleClickOpensOnce) {
    Open([&] {
        // What the window system sends: press, release, press, double-click, release.
        h.Press(Link1());
        h.Release(Link1());
        h.Press(Link1());
        // Sent straight to the widget through Qt, between the second press and its release. The
        // label sees two releases in all, yet only one launch may follow.
        QTest::mouseDClick(Link1()->Widget(), Qt::LeftButton);
        h.Release(Link1());
    });
    EXPECT_EQ(shell.Opened.size(), 1u);
}

// Not a fixture test: a failed link stays disabled, so every row needs a newly made box.
TEST(AboutLinks, AResultOf32OrBelowDisablesTheLinkForGoodWithoutAMessage) {
    struct {
        int result;
        bool fails;
    } const cases[] = {{0, true}, {2, true}, {31, true}, {32, true}, {33, false}, {42, false}};
    // 32 and 33 stand on either side of the limit: 32 still disables the link, 33 leaves it
    // working.
    for (const auto& c : cases) {
        TAboutProgram p;
        // Only the first link's target gets the chosen result; the second finds no entry and is
        // answered with success.
        p.shell.Results = {{p.Mail1(), c.result}};
        p.Open([&] {
            p.h.Click(p.Link1());
            EXPECT_EQ(p.Link1()->Enabled(), !c.fails) << c.result;
            EXPECT_EQ(p.Shows(p.Link1(), kGrey), c.fails) << c.result;
            EXPECT_EQ(p.Shows(p.Link1(), kPurple), !c.fails) << c.result;
            // Clicked again, a failed link reacts to nothing; the other one still works.
            p.h.Click(p.Link1());
            p.h.Click(p.Link2());
        });
        std::vector<std::string> expected{p.Mail1(), p.Mail2()};
        // A working first link is clicked twice and opens twice, so 33 expects first, first,
        // second. A failed one opens nothing on its second click, so 31 expects first, second; the
        // failed attempt itself is still recorded.
        if (!c.fails)
            expected.insert(expected.begin(), p.Mail1());
        EXPECT_EQ(p.shell.Opened, expected) << c.result;
        EXPECT_TRUE(p.h.Boxes.empty()) << c.result;
    }
}

TEST_F(AboutTest, TheLinkLooksAndPointsAsALinkUntilItFails) {
    // 31 is a failing result, used once the appearance of both links has been checked.
    shell.Results = {{Mail1(), 31}};
    Open([&] {
        for (TLMDSimpleLabel* link : {Link1(), Link2()}) {
            EXPECT_EQ(link->Font().Color, RGB(0, 0, 255));
            EXPECT_TRUE(link->Font().Style & fsUnderline);
            const QCursor pointer = link->Widget()->cursor();
            // The program's own 32 x 32 monochrome hand, pointing from its finger tip.
            ASSERT_EQ(pointer.shape(), Qt::BitmapCursor);
            EXPECT_EQ(pointer.bitmap().size(), QSize(32, 32));
            EXPECT_EQ(pointer.mask().size(), QSize(32, 32));
            EXPECT_EQ(pointer.hotSpot(), QPoint(6, 0));
        }
        h.Click(Link1());
        // Qt sets this attribute while a widget has a cursor of its own, so a clear one means the
        // hand was removed and the parent's pointer shows.
        EXPECT_FALSE(Link1()->Widget()->testAttribute(Qt::WA_SetCursor)) << "still a hand";
        EXPECT_EQ(Link1()->JumpMode(), TJumpMode::jmNone);
        // The failure touches the clicked link alone.
        EXPECT_EQ(Link2()->Widget()->cursor().shape(), Qt::BitmapCursor);
    });
}

TEST_F(AboutTest, ReopenedBoxKeepsItsLinksAndItsPlace) {
    // 0 counts as a failure, so the second link is disabled during the first showing.
    shell.Results = {{Mail2(), 0}};
    Open([&] {
        h.Press(Link1());
        // Released outside, the first link turns purple without a launch. Its colour at the next
        // opening therefore comes from the press alone.
        h.Release(Link1(), TMouseButton::mbLeft, Link1()->Width() + 20, 2);
        h.Click(Link2());
        AboutBox->Widget()->move(31, 47); // dragged by the user
    });
    // Drops the failed attempt on the second link, so the last check sees only what the second
    // showing opens.
    shell.Opened.clear();
    Open([&] {
        // The box is centred at its first showing only; afterwards it stays where it was left.
        EXPECT_EQ(AboutBox->Left(), 31);
        EXPECT_EQ(AboutBox->Top(), 47);
        EXPECT_TRUE(Shows(Link1(), kPurple));
        EXPECT_FALSE(Link2()->Enabled());
        EXPECT_TRUE(Shows(Link2(), kGrey));
        // Clicked first to show that the disabled link adds no entry.
        h.Click(Link2());
        h.Click(Link1());
    });
    EXPECT_EQ(shell.Opened, (std::vector<std::string>{Mail1()}));
}

TEST_F(AboutTest, TargetIsJumpWhenSetElseTheCaptionMadeAMailLinkWhenItHoldsAnAt) {
    // A Jump with some text in it wins over the caption and is passed on as it stands, outer
    // blanks included. One that is empty or made of blanks counts as unset.
    struct {
        const char* jump;
        const char* caption;
        const char* target;
    } const cases[] = {
        {"mailto:rz@zrv.example", "anything", "mailto:rz@zrv.example"},
        {"  http://www.example.org/ ", "a@b.example", "  http://www.example.org/ "},
        {"", "rz@zrv.example", "mailto:rz@zrv.example"},
        {" \t ", "rz@zrv.example", "mailto:rz@zrv.example"},
        {"", "http://www.example.org/", "http://www.example.org/"},
        {"", "mailto:rz@zrv.example", "mailto:mailto:rz@zrv.example"},
    };
    Open([&] {
        for (const auto& c : cases) {
            // Emptied for every row, so the comparison below sees one launch at most.
            shell.Opened.clear();
            Link1()->SetJump(c.jump);
            Link1()->SetCaption(c.caption);
            h.Click(Link1());
            EXPECT_EQ(shell.Opened, (std::vector<std::string>{c.target}))
                << "Jump '" << c.jump << "', caption '" << c.caption << "'";
        }
    });
}

TEST_F(AboutTest, ALinksActionDoesWhatAClickDoesAndTheBoxReadsAsADialog) {
    std::vector<std::string> log;
    shell.Log = &log;
    // Logged beside the launch, to show that the accessible action also runs the label's own
    // handler first.
    Link2()->OnClick = [&](TObject*) { log.push_back("OnClick"); };
    Open([&] {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(AboutBox->Widget());
        EXPECT_EQ(box->role(), QAccessible::Dialog);
        EXPECT_EQ(box->text(QAccessible::Name), "About");
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Link2()->Widget());
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(link->text(QAccessible::Name).toStdString(), Link2()->Caption());
        EXPECT_EQ(link->text(QAccessible::Description), "Scrivimi");
        // Ends the test unless press is the one action offered, since the next line relies on it.
        ASSERT_EQ(link->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(log, (std::vector<std::string>{"OnClick", "open " + Mail2()}));
        EXPECT_TRUE(Shows(Link2(), kPurple)) << "visited, as after a click";
    });
    // Shown without a modal loop, the box is a plain frame.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(AboutBox->Widget())->role(),
              QAccessible::Window);
    // A link the desktop could not open is off: no action is left.
    shell.Results[Mail1()] = ShellErrorNoAssociation;
    // The first link is still untouched here, so its first action is the one that meets the
    // failing result.
    Open([&] {
        QAccessibleActionInterface* link =
            QAccessible::queryAccessibleInterface(Link1()->Widget())->actionInterface();
        link->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_FALSE(Link1()->Enabled());
        // The interface was fetched before the failure, so the list must follow the link's present
        // state and not one kept from then.
        EXPECT_FALSE(link->actionNames().contains(QAccessibleActionInterface::pressAction()));
    });
}

} // namespace
