// SPDX-License-Identifier: MIT
// Two monitors on one X screen, the primary one away from the desktop's corner: a 1280 x 1024
// monitor at (0, 0) and the 1920 x 1080 primary at (1280, 0). Boxes go to the middle of the
// monitor the window they were raised from is on.

#include "Desktop.h"

#include <X11/Xlib.h>

#include <filesystem>

namespace {

const TBox Left{0, 0, 1280, 1024};
const TBox Primary{1280, 0, 1920, 1080};

class MonitorsTest : public TDesktopTest {
  protected:
    std::string ScreenSize() const override { return "3200x1080x24"; }
    void SetUp() override {
        TDesktopTest::SetUp();
        if (HasFatalFailure())
            return;
        // The primary monitor takes the screen's one output; the other has none.
        const std::vector<std::vector<std::string>> commands = {
            {"xrandr", "--setmonitor", "left", "1280/338x1024/270+0+0", "none"},
            {"xrandr", "--setmonitor", "*primary", "1920/508x1080/286+1280+0", "screen"},
        };
        for (const auto& argv : commands) {
            TChild xrandr(
                TSpawn{argv, {"DISPLAY=" + X->DisplayName()}, "", FWorkDir + "/xrandr.log"});
            ASSERT_EQ(xrandr.Wait(30), 0) << "xrandr " << xrandr.Describe();
        }
    }
    // Waits for the window's frame to sit in the middle of the monitor (to a pixel); its
    // frame then.
    TBox WaitCentredOn(Window w, const TBox& monitor) {
        TBox f;
        const auto centred = [&] {
            f = X->FrameBox(w);
            return X->FrameExtents(w).Top > 0 &&
                   std::abs(f.Left - (monitor.Left + (monitor.Width - f.Width) / 2)) <= 1 &&
                   std::abs(f.Top - (monitor.Top + (monitor.Height - f.Height) / 2)) <= 1;
        };
        WaitUntil(centred, 10);
        return f;
    }
    // Moves a program's window (a user dragging it) and waits until it is there.
    void MoveWindow(Window w, int x, int y) {
        XMoveWindow(X->Dpy(), w, x, y);
        XFlush(X->Dpy());
        ASSERT_TRUE(WaitUntil([&] {
            const TBox c = X->ClientBox(w);
            return std::abs(c.Left - x) <= 10 && std::abs(c.Top - y) <= 40;
        })) << "the window did not move";
    }
};

#define EXPECT_CENTRED_ON(f, monitor)                                                              \
    EXPECT_NEAR_PX((f).Left, (monitor).Left + ((monitor).Width - (f).Width) / 2);                  \
    EXPECT_NEAR_PX((f).Top, (monitor).Top + ((monitor).Height - (f).Height) / 2)

// The chooser's designed place is on the left monitor; moved to the primary one first, the
// box goes there (a form is placed when first shown, so each case shows the box once).
class AboutMonitorTest : public MonitorsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AboutMonitorTest, TheAboutBoxGoesToTheMonitorOfTheChooser) {
    const TBox& monitor = GetParam() ? Primary : Left;
    Launch(Folder("pics", {"a.jpg"}));
    const Window chooser = FormWindow("FormApri");
    if (GetParam())
        MoveWindow(chooser, Primary.Left + 200, Primary.Top + 210);
    const size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    const TBox f = WaitCentredOn(about, monitor);
    EXPECT_CENTRED_ON(f, monitor);
}

std::string MonitorName(const ::testing::TestParamInfo<bool>& Param) {
    return Param.param ? "primary" : "left";
}

INSTANTIATE_TEST_SUITE_P(Monitors, AboutMonitorTest, ::testing::Values(false, true), MonitorName);

// The picture went missing after the chooser listed it: the error is raised by the viewer,
// which its designed place puts on the left monitor, and the box goes to the middle of that
// monitor (not to a place worked out from the primary's size at the desktop's corner).
TEST_F(MonitorsTest, AnErrorBoxGoesToTheMonitorOfTheWindowItCameFrom) {
    const std::string pics = Folder("pics", {"a.jpg"});
    Launch(pics);
    std::filesystem::remove(pics + "/a.jpg");
    const size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    const TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    const TBox viewer = X->ClientBox(FormWindow("FormImages"));
    const int middle = viewer.Left + viewer.Width / 2;
    ASSERT_TRUE(middle >= Left.Left && middle < Left.Right()) << "the viewer at " << viewer.Left;
    const TBox f = WaitCentredOn(box.Win, Left);
    EXPECT_CENTRED_ON(f, Left) << box.Text;
    CloseBox(box);
}

} // namespace
