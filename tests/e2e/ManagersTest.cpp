// SPDX-License-Identifier: MIT
// The windows under the window managers of the common desktops (xfwm4, mutter, kwin) as well
// as openbox and icewm: what kind of window each one is, which one is in front, where boxes
// go, how the first picture is fitted, and that a modal box holds the other windows.

#include "Desktop.h"

#include <algorithm>
#include <cmath>

namespace {

class ManagerTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Manager() const override { return GetParam(); }

    // The chooser in front of the viewer, active (for the window system and the program).
    void ExpectInFront(Window upper, Window lower, const char* what) {
        EXPECT_TRUE(WaitUntil([&] {
            return X->ActiveWindow() == upper && X->StackedAbove(upper, lower);
        })) << what << ": active " << X->ActiveWindow() << ", wanted " << upper;
    }
    // The frame once it has stopped changing: the same at three looks in a row.
    TBox SteadyFrame(Window w) {
        TBox frame, last;
        int same = 0;
        WaitUntil([&] {
            frame = X->FrameBox(w);
            same = frame.Width > 0 && frame == last ? same + 1 : 0;
            last = frame;
            return same >= 3;
        });
        return frame;
    }
    // A point of the viewer's title bar that no other window covers.
    std::pair<int, int> FreeTitleBarPoint(Window viewer, const std::vector<Window>& others) {
        const TBox frame = X->FrameBox(viewer);
        const TExtents e = X->FrameExtents(viewer);
        const int y = frame.Top + e.Top / 2;
        for (int x = frame.Left + frame.Width / 5; x < frame.Right() - frame.Width / 5; x += 20) {
            bool covered = false;
            for (Window o : others) {
                const TBox b = X->FrameBox(o);
                covered = covered || (x >= b.Left - 10 && x < b.Right() + 10 && y >= b.Top &&
                                      y < b.Bottom());
            }
            if (!covered)
                return {x, y};
        }
        return {frame.Left + frame.Width - 200, y};
    }
    std::vector<std::string> TypeOf(Window w) { return X->AtomList(w, "_NET_WM_WINDOW_TYPE"); }
};

// The fitted size of the 45 x 31 test picture for a window's outer size.
std::string FitFor(const TBox& outer) {
    const float r = static_cast<float>(31.0L / 45.0L);
    const int a = outer.Height - 90;
    const long long w1 = std::llrint(static_cast<long double>(a) / r);
    int w = static_cast<int>(w1), h = a;
    if (w1 > outer.Width) {
        w = outer.Width - 50;
        h = static_cast<int>(std::llrint(w * static_cast<long double>(r)));
    }
    return "bounds Immagine " + std::to_string(w) + " " + std::to_string(h);
}

std::string LastLine(const std::vector<std::string>& lines, const std::string& prefix,
                     size_t from) {
    std::string found;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            found = lines[i];
    return found;
}

// The chooser is the program's main window, a normal one: after "Apri" the viewer is in front
// of it, after "Seleziona directory" it is in front again. The first picture is fitted by the
// maximized, framed viewer's outer size, as every later one.
TEST_P(ManagerTest, TheChooserAndTheViewerTakeTurnsInFrontAndTheFirstFitIsTheMaximizedOne) {
    Launch(Folder("pics", {"a.jpg", "b.jpg"}));
    const Window chooser = FormWindow("FormApri");
    EXPECT_EQ(TypeOf(chooser), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    EXPECT_EQ(X->TransientFor(chooser), 0u);

    size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    const std::string firstFit = LastLine(Lines(), "bounds Immagine", mark);
    const Window viewer = FormWindow("FormImages");
    EXPECT_EQ(TypeOf(viewer), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    ExpectInFront(viewer, chooser, "after Apri");
    ASSERT_TRUE(WaitUntil([&] { return X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    // The whole frame the manager gave, also where part of it is off the screen (icewm puts
    // a maximized window's borders there).
    const TBox frame = SteadyFrame(viewer);
    EXPECT_EQ(firstFit, FitFor(frame)) << "maximized frame " << frame.Left << "," << frame.Top
                                       << " " << frame.Width << " x " << frame.Height;
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after Apri";

    // A later step keeps the fit (the trace names a size only when it changes).
    mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 2", mark));
    EXPECT_EQ(LastLine(Lines(), "bounds Immagine", 0), FitFor(frame));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after a step";

    ClickControl("FormImages", "TBtnDirs");
    ExpectInFront(chooser, viewer, "after Seleziona directory");
    mark = Mark();
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    ExpectInFront(viewer, chooser, "after the second Apri");
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after the second Apri";
}

// A box or modal dialog is a dialog window of the window it was opened from, centred by the
// frame the manager gave it.
TEST_P(ManagerTest, BoxesBelongToTheirWindowAndAreCentredByTheirFrame) {
    Launch(Folder("pics", {"a.jpg"}, "cut-in-table.jpg"));
    const Window chooser = FormWindow("FormApri");
    const int sw = X->ScreenWidth(), sh = X->ScreenHeight();
    auto expectCentred = [&](Window w, const char* what) {
        TBox f;
        const bool centred = WaitUntil(
            [&] {
                f = SteadyFrame(w);
                return X->FrameExtents(w).Top > 0 && std::abs(f.Left - (sw - f.Width) / 2) <= 1 &&
                       std::abs(f.Top - (sh - f.Height) / 2) <= 1;
            },
            20);
        EXPECT_TRUE(centred) << what << " at " << f.Left << "," << f.Top << " " << f.Width << "x"
                             << f.Height;
    };

    size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    EXPECT_EQ(TypeOf(about).at(0), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(X->TransientFor(about), chooser);
    expectCentred(about, "the about box");
    ClickControl("AboutBox", "OKButton");
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(about) && X->ActiveWindow() == chooser; }));

    // "Apri" shows the viewer, whose picture fails to load: the viewer's box.
    mark = Mark();
    ClickControl("FormApri", "BtnApri");
    const TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    const Window viewer = FormWindow("FormImages");
    EXPECT_EQ(X->TransientFor(box.Win), viewer);
    EXPECT_TRUE(X->StackedAbove(box.Win, viewer));
    expectCentred(box.Win, "the message box");
    const auto lines = Lines();
    for (size_t i = mark; i < lines.size(); ++i) {
        if (lines[i].rfind("centre ", 0) == 0) {
            EXPECT_EQ(lines[i].find(" outer 1 1 "), std::string::npos) << lines[i];
        }
    }
    CloseBox(box);
}

// While the about box is open a click on the viewer's title bar brings the box to the front;
// the viewer is not entered, and once the box is closed the chooser is active and in front
// again, the viewer where it was.
TEST_P(ManagerTest, AModalBoxHoldsTheOtherWindows) {
    Launch(Folder("pics", {"a.jpg", "b.jpg"}));
    const Window chooser = FormWindow("FormApri");
    size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    const Window viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
    mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 2", mark));
    ClickControl("FormImages", "TBtnDirs");
    ExpectInFront(chooser, viewer, "after Seleziona directory");
    ASSERT_FALSE(WaitLine("activate FormApri", mark).empty());

    mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    SteadyFrame(about);
    const auto [x, y] = FreeTitleBarPoint(viewer, {chooser, about});
    X->Click(x, y);
    // Through Xwayland the compositor's stacking is also read from the manager's list; icewm
    // does not keep that list in the order of its frames.
    const bool xwayland = !X->SessionEnvironment().empty();
    EXPECT_TRUE(WaitUntil([&] {
        return X->ActiveWindow() == about && X->StackedAbove(about, viewer) &&
               (!xwayland || X->ListedAbove(about, viewer));
    })) << "the about box is not in front: active " << X->ActiveWindow() << ", frames "
        << X->StackedAbove(about, viewer) << ", manager's list " << X->ListedAbove(about, viewer);
    // The manager has let go of the pointer it took for the title-bar click.
    EXPECT_TRUE(WaitUntil([&] { return X->PointerFree(); }));
    ClickControl("AboutBox", "OKButton");
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(about); }));
    ExpectInFront(chooser, viewer, "after the about box");
    // Settled: the program's own activation of the chooser is the last word.
    EXPECT_FALSE(WaitLine("activate FormImages", mark, 2).size()) << "the viewer was entered";
    EXPECT_FALSE(HasLine("caption LInfo", mark)) << "the viewer restarted";
    EXPECT_TRUE(X->StackedAbove(chooser, viewer));
}

// Closing a box or dialog opened from the viewer gives the viewer back, not entered again:
// an error report, then the interval dialog, after which the slideshow goes on from the
// picture shown.
TEST_P(ManagerTest, ClosingABoxOrDialogOfTheViewerDoesNotRestartIt) {
    const size_t start = Mark();
    Folder("pics", {"b.jpg"}, "cut-in-table.jpg");
    Launch(Folder("pics", {"a.jpg", "c.jpg", "d.jpg"}));
    const Window chooser = FormWindow("FormApri");
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", start));
    const Window viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));

    size_t mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    const TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    EXPECT_EQ(X->TransientFor(box.Win), viewer);
    mark = Mark();
    CloseBox(box);
    ExpectInFront(viewer, chooser, "after the error box");
    EXPECT_TRUE(WaitLine("activate", mark, 2).empty());
    EXPECT_FALSE(HasLine("caption LInfo", mark));

    mark = Mark();
    ClickControl("FormImages", "BtnPlay");
    ASSERT_FALSE(WaitLine("shown FormOpzioni", mark).empty());
    const Window dialog = FormWindow("FormOpzioni");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == dialog; }));
    EXPECT_EQ(X->TransientFor(dialog), viewer);
    X->Key("Return", dialog);
    ExpectInFront(viewer, chooser, "after the interval dialog");
    // The first tick shows the picture after the one shown (the second, which failed).
    ASSERT_TRUE(WaitInfo("File n.", mark));
    ClickControl("FormImages", "BtnPlay"); // stops it
    EXPECT_FALSE(HasLine("activate", mark));
    const auto lines = Lines();
    const auto first =
        std::find_if(lines.begin() + static_cast<long>(mark), lines.end(),
                     [](const std::string& l) { return l.rfind("caption LInfo", 0) == 0; });
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*first, "caption LInfo File n. 3 - Nome File : c.jpg") << "the viewer restarted";
}

// And GNOME's Wayland session, through Xwayland.
INSTANTIATE_TEST_SUITE_P(Xwayland, ManagerTest, ::testing::Values("mutter-wayland"),
                         TManagerName());
INSTANTIATE_TEST_SUITE_P(Managers, ManagerTest,
                         ::testing::Values("openbox", "icewm", "xfwm4", "mutter", "kwin_x11"),
                         [](const auto& manager) { return std::string(manager.param); });

} // namespace
