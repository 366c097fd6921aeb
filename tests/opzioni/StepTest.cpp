// SPDX-License-Identifier: MIT
// The interval dialog over the real forms: each arrow step, conversion errors, closing,
// focus and where the dialog opens.

#include "DialogFixture.h"

#include <string>
#include <vector>

namespace {

// Texts are put into the real dialog's edit, an arrow is clicked, and the resulting text is
// compared with the interval of the timer on the images form. A step reads the edit, writes the
// new number back and sets the interval to that many seconds in milliseconds; typing and closing
// leave the interval alone. The forms outlive a closed dialog, so text and position carry over
// between openings within a test. The remaining tests cover focus, modal results and the designed
// layout.
struct TStep {
    TSpinArrow arrow;
    const char* shown;
    uint32_t intervalMs;
};

// The steps run in order on one typed text, each starting from what the last one left: "1" goes to
// 2, 3 and back to 2.
struct TStepCase {
    const char* typed;
    std::vector<TStep> steps;
};

TEST_F(OpzioniTest, EachArrowStepWritesTheTextThenTheIntervalInWholeSeconds) {
    const auto up = TSpinArrow::Up, down = TSpinArrow::Down;
    // Text and interval have separate limits. From 4294966 the second up step still raises the
    // text to 4294968 while the interval stays at 4294967000; the text itself stops at 2147483647.
    // Leading spaces, zeros and a plus sign are accepted and vanish when the number is written
    // back.
    const TStepCase cases[] = {
        {"1", {{down, "1", 1000}}}, // no lower than 1, and the interval is written again
        {"1", {{up, "2", 2000}, {up, "3", 3000}, {down, "2", 2000}}},
        {"  07", {{up, "8", 8000}}},
        {"+3", {{down, "2", 2000}}},
        {"0", {{down, "0", 0}, {up, "1", 1000}}},
        // Below 1 the down arrow leaves the value alone; nothing negative ticks.
        {"-5", {{down, "-5", 0}, {up, "-4", 0}}},
        {"-2147483648", {{down, "-2147483648", 0}, {up, "-2147483647", 0}}},
        // The timer's 32-bit milliseconds hold at most 4294967 whole seconds.
        {"4294966", {{up, "4294967", 4294967000u}, {up, "4294968", 4294967000u}}},
        {"2147483646", {{up, "2147483647", 4294967000u}, {up, "2147483647", 4294967000u}}},
        {"2147483647", {{down, "2147483646", 4294967000u}}},
    };
    Open([&] {
        for (const auto& c : cases) {
            Edit()->SetText(c.typed);
            for (const auto& s : c.steps) {
                // Reset before every step, so that an interval equal to the previous one still
                // proves a fresh write.
                FormImages->Timer1->SetInterval(kUntouched);
                ClickArrow(s.arrow);
                EXPECT_EQ(Edit()->Text(), s.shown) << "from '" << c.typed << "'";
                EXPECT_EQ(Interval(), s.intervalMs) << "from '" << c.typed << "'";
            }
        }
    });
    EXPECT_TRUE(h.Boxes.empty());
}

TEST_F(OpzioniTest, TextThatIsNoWholeNumberIsReportedAsTypedAndChangesNothing) {
    // "5 " fails although leading spaces pass, and the two long numbers lie just outside the
    // signed 32-bit range.
    const char* const texts[] = {"abc", "", "1.5", "5 ", "1e3", "2147483648", "-2147483649", "0x10"};
    for (const char* text : texts)
        for (TSpinArrow arrow : {TSpinArrow::Up, TSpinArrow::Down}) {
            // The harness collects boxes across openings, so without this the count of 1 would
            // fail from the second pair on.
            h.Boxes.clear();
            Open([&] {
                Edit()->SetText(text);
                FormImages->Timer1->SetInterval(kUntouched);
                ClickArrow(arrow);
                // Guards the [0] accesses below. A failure leaves just this lambda, and the loops
                // go on with the next pair.
                ASSERT_EQ(h.Boxes.size(), 1u) << text;
                EXPECT_EQ(h.Boxes[0].Text,
                          std::string("'") + text + "' is not a valid integer value.");
                EXPECT_EQ(h.Boxes[0].Caption, "ZRV Pictavo 1.0");
                EXPECT_EQ(h.Boxes[0].Icon, TMsgBoxIcon::Stop);
                EXPECT_EQ(Edit()->Text(), text);
                EXPECT_EQ(Interval(), kUntouched) << text;
                EXPECT_TRUE(FormOpzioni->Visible()) << text;
                EXPECT_EQ(FormOpzioni->ModalResult(), mrNone) << text;
            });
        }
}

TEST_F(OpzioniTest, TypedNumberCountsOnlyAsTheStartOfTheNextStep) {
    Open([&] {
        EXPECT_EQ(Edit()->SelText(), "1"); // first opening: the whole text selected
        // The digit replaces the selected "1", giving "5" rather than "15" or "51".
        h.Key('5');
        EXPECT_EQ(Edit()->Text(), "5");
        h.Key(VK_RETURN);
    });
    EXPECT_EQ(Interval(), 1000u); // closing applies nothing
    Open([&] {
        // The closed form kept the typed text, and the next step counts from it: 5 becomes 6.
        EXPECT_EQ(Edit()->Text(), "5");
        ClickArrow(TSpinArrow::Up);
        EXPECT_EQ(Edit()->Text(), "6");
    });
    EXPECT_EQ(Interval(), 6000u);
}

TEST_F(OpzioniTest, FocusStartsInTheEditBoxAndArrowsNeverTakeIt) {
    Open([&] {
        EXPECT_EQ(FormOpzioni->ActiveControl(), Edit());
        ClickArrow(TSpinArrow::Up);
        ClickArrow(TSpinArrow::Down);
        EXPECT_EQ(FormOpzioni->ActiveControl(), Edit());
        FormOpzioni->SelectNext(true);
        EXPECT_EQ(FormOpzioni->ActiveControl(), FormOpzioni->BitBtn1);
        FormOpzioni->SelectNext(true); // the spin button is passed over
        EXPECT_EQ(FormOpzioni->ActiveControl(), Edit());
        // Moves the focus to the OK button, so the next click shows that an arrow leaves it there
        // as well.
        FormOpzioni->SelectNext(true);
        ClickArrow(TSpinArrow::Up);
        EXPECT_EQ(FormOpzioni->ActiveControl(), FormOpzioni->BitBtn1);
    });
    // Three clicks in all: 1 to 2, back to 1, and to 2 again.
    EXPECT_EQ(Edit()->Text(), "2");
}

TEST_F(OpzioniTest, ClosesWithOkByClickOrEnterWithCancelByTheCloseBoxNeverByEscape) {
    struct {
        const char* how;
        std::function<void()> act;
        TModalResult result;
    } cases[] = {
        {"click on OK", [&] { h.Click(FormOpzioni->BitBtn1); }, mrOk},
        {"Enter in the edit box", [&] { h.Key(VK_RETURN, 0, Edit()); }, mrOk},
        {"close box", [&] { FormOpzioni->Close(); }, mrCancel},
        {"Escape, then the close box",
         [&] {
             h.Key(VK_ESCAPE, 0, Edit());
             EXPECT_TRUE(FormOpzioni->Visible());
             EXPECT_EQ(FormOpzioni->ModalResult(), mrNone);
             // Needed for the expected mrCancel: a dialog left open would be closed by the fixture
             // with OK.
             FormOpzioni->Close();
         },
         mrCancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.act), c.result) << c.how;
        EXPECT_FALSE(FormOpzioni->Visible()) << c.how;
    }
    EXPECT_EQ(Interval(), 1000u);
}

TEST_F(OpzioniTest, OpensFirstWhereDesignedThenWhereItWasLeft) {
    Open([&] {
        EXPECT_EQ(FormOpzioni->Left(), 320);
        EXPECT_EQ(FormOpzioni->Top(), 273);
        // Width and height are passed back unchanged, so this is purely a move.
        FormOpzioni->SetBounds(400, 150, FormOpzioni->Width(), FormOpzioni->Height());
    });
    Open([&] {
        EXPECT_EQ(FormOpzioni->Left(), 400);
        EXPECT_EQ(FormOpzioni->Top(), 150);
    });
}

TEST_F(OpzioniTest, DesignPutsTheArrowsAgainstTheBox) {
    EXPECT_EQ(FormOpzioni->Caption(), "Opzioni");
    // The dialog is not opened here, so these are the values the form has right after creation.
    // The button is 16 pixels wide and 20 high.
    EXPECT_EQ(Spin()->BoundsRect(), Rect(202, 46, 218, 66));
    // The edit's exclusive right edge equals the button's left, 202, leaving neither gap nor
    // overlap.
    EXPECT_EQ(Edit()->Left() + Edit()->Width(), Spin()->Left());
    EXPECT_FALSE(Spin()->TabStop());
    EXPECT_EQ(Edit()->Text(), "1");
    EXPECT_EQ(Interval(), 1000u);
    EXPECT_TRUE(FormOpzioni->BitBtn1->Default());
    EXPECT_EQ(FormOpzioni->BitBtn1->ModalResult(), mrOk);
    EXPECT_EQ(FormOpzioni->Label1->Caption(), "Intervallo visualizzazione in secondi");
    EXPECT_TRUE(FormOpzioni->Font().Style & fsBold);
    EXPECT_EQ(FormOpzioni->Font().Height, -10);
    EXPECT_EQ(Edit()->Font(), FormOpzioni->Font());
}

} // namespace
