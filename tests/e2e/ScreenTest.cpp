// SPDX-License-Identifier: MIT
// What the screen shows of the viewer, read from the X server: the maximized viewer painted
// over its whole client area as soon as it is up, after a step and after it is restored and
// maximized again, under every manager and in GNOME's Wayland session (there from the buffer
// Xwayland hands the compositor).

#include "Desktop.h"

namespace {

class ScreenTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Manager() const override { return GetParam(); }
};

TEST_P(ScreenTest, TheWholeViewerIsOnScreenWhenShownStepsAndMaximizedAgain) {
    Window viewer = 0;
    ASSERT_NO_FATAL_FAILURE(OpenViewerMaximized(viewer));
    ASSERT_TRUE(WaitUntil([&] {
        return X->Viewable(viewer) && X->ClientBox(viewer).Width >= X->ScreenWidth() - 20;
    }));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after Apri";

    const size_t mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 2", mark));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after a step";

    X->SetMaximized(viewer, false);
    ASSERT_TRUE(WaitUntil([&] { return !X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "restored";
    X->SetMaximized(viewer, true);
    ASSERT_TRUE(WaitUntil([&] { return X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "maximized again";
}

INSTANTIATE_TEST_SUITE_P(Managers, ScreenTest,
                         ::testing::ValuesIn(KManagers), TManagerName());
INSTANTIATE_TEST_SUITE_P(Xwayland, ScreenTest, ::testing::Values("mutter-wayland"),
                         TManagerName());

} // namespace
