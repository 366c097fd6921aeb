// SPDX-License-Identifier: MIT
// Centring a box by its frame: which frames a window manager reports count as the window's
// frame, where the box goes for each on a 1280 x 1024 screen and on a monitor away from the
// desktop's corner, and frame widths the X server counts at a device pixel ratio.

#include "platform/forms/Centring.h"
#include "platform/forms/WindowFrame.h"

#include <gtest/gtest.h>

namespace {

const QRect Screen(0, 0, 1280, 1024);

struct TFrameCase {
    const char* What;
    QSize Frame;
    QSize Client;
    bool Whole;
};

// The frames one message box (client area 257 x 84) is reported with while it is framed,
// kwin's passing 1 x 1 among them.
TEST(Centring, OnlyAFrameAroundTheWholeClientAreaCounts) {
    const TFrameCase cases[] = {
        {"kwin's passing 1 x 1 frame", {1, 1}, {257, 84}, false},
        {"the client area alone, not framed yet", {257, 84}, {257, 84}, false},
        {"narrower than the client area", {255, 110}, {257, 84}, false},
        {"lower than the client area", {261, 80}, {257, 84}, false},
        {"borders and a title bar", {261, 110}, {257, 84}, true},
        {"a title bar and no side borders", {257, 106}, {257, 84}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWholeFrame(c.Frame, c.Client), c.Whole) << c.What;
}

// The place the box took by the 1 x 1 frame (its corner at the screen's middle) against the
// place by its real frame; a window larger than the screen keeps its corner on it.
TEST(Centring, TheFrameDecidesTheCorner) {
    EXPECT_EQ(CentredTopLeft(Screen, {1, 1}), QPoint(639, 511));
    EXPECT_EQ(CentredTopLeft(Screen, {257, 84}), QPoint(511, 470));
    EXPECT_EQ(CentredTopLeft(Screen, {261, 110}), QPoint(509, 457));
    EXPECT_EQ(CentredTopLeft(Screen, {1300, 1100}), QPoint(0, 0));
    EXPECT_EQ(CentredTopLeft(Screen, {1300, 100}), QPoint(0, 462));
}

// A 1920 x 1080 primary monitor to the right of a 1280 x 1024 one, and one below-left of the
// desktop's corner: the box goes to the middle of that monitor, never off it.
TEST(Centring, OnAMonitorAwayFromTheCorner) {
    const QRect right(1280, 0, 1920, 1080);
    EXPECT_EQ(CentredTopLeft(right, {261, 110}), QPoint(1280 + 829, 485));
    EXPECT_EQ(CentredTopLeft(right, {2000, 100}), QPoint(1280, 490));
    const QRect below(-640, 1024, 800, 600);
    EXPECT_EQ(CentredTopLeft(below, {200, 100}), QPoint(-340, 1274));
}

// A title bar of 21 device pixels and borders of 1 and 2 around a window on screens of 1 to 3
// device pixels per pixel: the frame in the window's pixels, nearest whole pixel.
TEST(Centring, FrameWidthsInTheWindowsOwnPixels) {
    const QMargins device(1, 21, 2, 2);
    const struct {
        double Ratio;
        QMargins Logical;
    } cases[] = {
        {1.0, {1, 21, 2, 2}}, {1.25, {1, 17, 2, 2}}, {1.5, {1, 14, 1, 1}},
        {2.0, {1, 11, 1, 1}}, {3.0, {0, 7, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToLogical(device, c.Ratio), c.Logical) << c.Ratio;
}

} // namespace
