// SPDX-License-Identifier: MIT
// The interval dialog's arrows held down on the manual clock, pressed and released in
// different places, and how they look.

#include "DialogFixture.h"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Simulated presses, mouse moves and manual clock advances drive the spin button inside the open
// dialog, and the checks read the results from the edit's text, the timer's interval and the
// button's own arrow state. The forms live for a whole test while the dialog is reopened for
// successive cases, so the table-driven tests set the starting text again inside the opening.
// Where a step may leave the text as it was, the interval is first set to kUntouched, so that a
// rewritten interval betrays the step. The last test compares black pixels in grabbed images
// instead.
struct TMoment {
    uint64_t advanceMs;
    const char* shown;
};

// The advances in held are relative and add up: 0, 399, 1, 99, 1 and 100 reach 600 ms after the
// press, with steps at 400, 500 and 600 taking 1 to 4. The release then adds the last one, to 5.
struct THoldCase {
    TSpinArrow arrow;
    const char* start;
    std::vector<TMoment> held;
    const char* afterRelease;
    uint32_t intervalMs;
};

TEST_F(OpzioniTest, HeldArrowRepeatsAfter400MsThenEvery100MsAndOnceMoreOnRelease) {
    const THoldCase cases[] = {
        {TSpinArrow::Up, "1", {{0, "1"}, {399, "1"}, {1, "2"}, {99, "2"}, {1, "3"}, {100, "4"}},
         "5", 5000},
        // Held down, the value stops at 1 and each beat writes it again.
        {TSpinArrow::Down, "4", {{400, "3"}, {100, "2"}, {100, "1"}, {100, "1"}}, "1", 1000},
    };
    for (const auto& c : cases)
        Open([&] {
            Edit()->SetText(c.start);
            const uint64_t pressedAt = h.Clock().Now();
            h.Press(Spin(), TMouseButton::mbLeft, kX, ArrowY(c.arrow));
            EXPECT_EQ(Spin()->ShownDown(), c.arrow);
            for (const auto& m : c.held) {
                h.Advance(m.advanceMs);
                EXPECT_EQ(Edit()->Text(), m.shown) << "at " << h.Clock().Now() - pressedAt << " ms";
            }
            // Overwriting what the held beats wrote makes the interval below the release's own
            // work. For the down arrow, whose text stays "1", this is the sole sign that the
            // release stepped.
            FormImages->Timer1->SetInterval(kUntouched);
            h.Release(Spin(), TMouseButton::mbLeft, kX, ArrowY(c.arrow));
            EXPECT_EQ(Edit()->Text(), c.afterRelease);
            EXPECT_EQ(Interval(), c.intervalMs);
            EXPECT_EQ(Spin()->ShownDown(), TSpinArrow::None);
            // Long enough for several beats. The up case is the one that can expose a surviving
            // repeat, because the down case would stay at "1" anyway.
            h.Advance(1000);
            EXPECT_EQ(Edit()->Text(), c.afterRelease) << "repeating after the release";
        });
    EXPECT_TRUE(h.Boxes.empty());
}

TEST_F(OpzioniTest, AStepNeedsTheReleaseOverThePressedArrow) {
    const int x = kX, up = kUpY, down = kDownY, off = kOffY;
    const auto left = TMouseButton::mbLeft;
    // Each gesture starts from "1" and kUntouched. So "1" with kUntouched means no step, while "1"
    // with 1000 means a down step that stopped at the lower limit and still wrote the interval; an
    // up step would show "2".
    struct {
        const char* gesture;
        std::function<void()> act;
        const char* shown;
        uint32_t intervalMs;
    } cases[] = {
        {"press, slide off, release outside within 400 ms",
         [&] {
             h.Press(Spin(), left, x, up);
             h.MoveMouse(Spin(), x, off, true);
             // 300 ms stays below the first repeat at 400 ms, so a step could come from nothing
             // but the release.
             h.Advance(300);
             h.Release(Spin(), left, x, off);
         },
         "1", kUntouched},
        {"press on up, release on down",
         [&] {
             h.Press(Spin(), left, x, up);
             h.MoveMouse(Spin(), x, down, true);
             h.Release(Spin(), left, x, down);
         },
         "1", kUntouched},
        {"press, slide off and back, release over it",
         [&] {
             h.Press(Spin(), left, x, up);
             h.MoveMouse(Spin(), x, off, true);
             h.MoveMouse(Spin(), x, up, true);
             h.Advance(300);
             h.Release(Spin(), left, x, up);
         },
         "2", 2000},
        {"press held 399 ms", [&] { h.Press(Spin(), left, x, up); h.Advance(399);
                                    // One millisecond more would bring the first repeat as well,
                                    // and the release would then end at "3" instead of "2".
                                    h.Release(Spin(), left, x, up); },
         "2", 2000},
        {"right button", [&] { h.Click(Spin(), TMouseButton::mbRight, x, up); }, "1", kUntouched},
        {"double-click",
         [&] {
             // The expected "3" is two steps from "1"; the explicit release ends the gesture
             // before the pressed arrow is checked.
             h.DoubleClick(Spin(), x, up);
             h.Release(Spin(), left, x, up);
         },
         "3", 3000},
        {"down arrow's lowest row", [&] { h.Click(Spin(), left, x, Spin()->Height() - 1); },
         "1", 1000},
        {"shared middle row belongs to the down arrow",
         [&] { h.Click(Spin(), left, x, Spin()->Height() / 2); }, "1", 1000},
        {"up arrow's top row", [&] { h.Click(Spin(), left, x, 0); }, "2", 2000},
    };
    for (const auto& c : cases)
        Open([&] {
            Edit()->SetText("1");
            FormImages->Timer1->SetInterval(kUntouched);
            c.act();
            EXPECT_EQ(Edit()->Text(), c.shown) << c.gesture;
            EXPECT_EQ(Interval(), c.intervalMs) << c.gesture;
            // Holds for the gestures without a step too: a press left standing would leak into the
            // next case, which uses the same button.
            EXPECT_EQ(Spin()->PressedArrow(), TSpinArrow::None) << c.gesture;
        });
}

TEST_F(OpzioniTest, SlidingOffPausesTheRepeatingAndComingBackResumesIt) {
    Open([&] {
        // No text is set here, so counting starts from the dialog's initial "1".
        h.Press(Spin(), TMouseButton::mbLeft, kX, kUpY);
        h.Advance(400);
        EXPECT_EQ(Edit()->Text(), "2");
        h.MoveMouse(Spin(), kX, kOffY, true);
        EXPECT_EQ(Spin()->ShownDown(), TSpinArrow::None);
        // Two states are kept apart: off the control the arrow is drawn raised, yet it remains the
        // pressed one, which is what lets the return resume the repeating.
        EXPECT_EQ(Spin()->PressedArrow(), TSpinArrow::Up);
        h.Advance(300);
        EXPECT_EQ(Edit()->Text(), "2");
        h.MoveMouse(Spin(), kX, kUpY, true);
        EXPECT_EQ(Spin()->ShownDown(), TSpinArrow::Up);
        // Coming back needs no new 400 ms wait, and the time spent outside is not made up: one
        // beat gives "3".
        h.Advance(100);
        EXPECT_EQ(Edit()->Text(), "3");
        h.Advance(100);
        EXPECT_EQ(Edit()->Text(), "4");
        h.MoveMouse(Spin(), kX, kOffY, true);
        // A release off the arrow adds no step, so "4" from the last beat stands, and with it the
        // 4000 ms checked after closing.
        h.Release(Spin(), TMouseButton::mbLeft, kX, kOffY);
        h.Advance(500);
        EXPECT_EQ(Edit()->Text(), "4");
    });
    EXPECT_EQ(Interval(), 4000u);
}

TEST_F(OpzioniTest, ErrorInARepeatedStepEndsThePressBeforeItIsReported) {
    std::vector<TSpinArrow> pressedWhenReported;
    // Records the arrow state at the moment of the report; checking after the box had closed could
    // not show which came first.
    h.OnBox = [&](const TMessageBoxInfo&) { pressedWhenReported.push_back(Spin()->PressedArrow()); };
    Open([&] {
        Edit()->SetText("abc");
        FormImages->Timer1->SetInterval(kUntouched);
        h.Press(Spin(), TMouseButton::mbLeft, kX, kUpY);
        h.Advance(400);
        ASSERT_EQ(h.BoxTexts(), std::vector<std::string>{"'abc' is not a valid integer value."});
        EXPECT_EQ(pressedWhenReported, std::vector<TSpinArrow>{TSpinArrow::None});
        EXPECT_EQ(TControl::CaptureControl(), nullptr);
        // The button is still down here. Repeating that outlived the error would add a box for its
        // next failed step, so the count staying at 1 proves the press is over.
        h.Advance(1000);
        h.Release(Spin(), TMouseButton::mbLeft, kX, kUpY); // the ended press gives no step
        EXPECT_EQ(h.Boxes.size(), 1u);
        EXPECT_EQ(Edit()->Text(), "abc");
        EXPECT_EQ(Interval(), kUntouched);
        // The next press works as usual.
        Edit()->SetText("1");
        ClickArrow(TSpinArrow::Up);
        EXPECT_EQ(Edit()->Text(), "2");
    });
}

TEST_F(OpzioniTest, ClosingWithEnterWhileAnArrowIsHeldEndsTheRepeating) {
    Open([&] {
        h.Press(Spin(), TMouseButton::mbLeft, kX, kUpY);
        h.Advance(400);
        EXPECT_EQ(Edit()->Text(), "2");
        // No release is sent in this test, so the closing itself has to end the press.
        h.Key(VK_RETURN, 0, Edit());
    });
    EXPECT_FALSE(FormOpzioni->Visible());
    EXPECT_EQ(Spin()->PressedArrow(), TSpinArrow::None);
    // A beat that survived the closing would turn "2" into "3" and the interval into 3000.
    h.Advance(1000);
    EXPECT_EQ(Edit()->Text(), "2");
    EXPECT_EQ(Interval(), 2000u);
}

// Black pixels inside an arrow, away from its 2-pixel bevel: {count, left, top, right,
// bottom, pixels in the top row, pixels in the bottom row}.
std::vector<int> BlackShape(const QImage& img, const TRect& arrow) {
    // The starting limits lie outside the image, so the first black pixel replaces all four. With
    // no black pixel they are returned unchanged beside a count of 0.
    int count = 0, left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    std::vector<QPoint> points;
    // The arrow's coordinates index the image directly, which requires one image pixel per control
    // pixel.
    for (int y = arrow.Top + 2; y < arrow.Bottom - 2; ++y)
        for (int x = arrow.Left + 2; x < arrow.Right - 2; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0) {
                ++count;
                points.push_back({x, y});
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A second pass is needed because the top and bottom rows are known only once the whole area
    // has been scanned.
    int topRow = 0, bottomRow = 0;
    for (const QPoint& p : points) {
        topRow += p.y() == top;
        bottomRow += p.y() == bottom;
    }
    return {count, left, top, right, bottom, topRow, bottomRow};
}

TEST_F(OpzioniTest, ArrowsAreBlackTrianglesAndThePressedOneSinks) {
    Open([&] {
        const TRect up = Spin()->UpRect(), down = Spin()->DownRect();
        // Bottom is exclusive, so Bottom - 1 is the up arrow's last row. Sharing it makes the two
        // heights add up to one more than the control's.
        EXPECT_EQ(up.Bottom - 1, down.Top) << "the arrows share one row";
        EXPECT_EQ(up.Height() + down.Height(), Spin()->Height() + 1);

        const QImage rest = Spin()->Widget()->grab().toImage();
        const auto upShape = BlackShape(rest, up), downShape = BlackShape(rest, down);
        // 9 pixels wide, 5 rows of 1, 3, 5, 7, 9 in a 9 x 6 picture.
        EXPECT_EQ(upShape[0], 25);
        // Left and right are both inclusive, hence the + 1.
        EXPECT_EQ(upShape[3] - upShape[1] + 1, 9);
        EXPECT_EQ(upShape[4] - upShape[2] + 1, 5);
        EXPECT_EQ(upShape[5], 1) << "the up arrow points up";
        EXPECT_EQ(upShape[6], 9);
        EXPECT_EQ(downShape[0], 25);
        EXPECT_EQ(downShape[5], 9) << "the down arrow points down";
        EXPECT_EQ(downShape[6], 1);

        h.Press(Spin(), TMouseButton::mbLeft, kX, kUpY);
        const QImage pressed = Spin()->Widget()->grab().toImage();
        auto sunk = BlackShape(pressed, up);
        // The whole triangle moves one pixel right and down; an unchanged count of 25 shows that
        // none of it was cut off.
        EXPECT_EQ(sunk[0], 25);
        EXPECT_EQ(sunk[1], upShape[1] + 1);
        EXPECT_EQ(sunk[2], upShape[2] + 1);
        EXPECT_EQ(BlackShape(pressed, down), downShape);
        h.Release(Spin(), TMouseButton::mbLeft, kX, kUpY);
        EXPECT_EQ(BlackShape(Spin()->Widget()->grab().toImage(), up), upShape);
    });
}

} // namespace
