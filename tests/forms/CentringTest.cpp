// SPDX-License-Identifier: MIT
// Centring a box by its frame: which frames a window manager reports count as the window's
// frame, and where the box goes for each, on a 1280 x 1024 screen.

#include "platform/forms/Centring.h"

#include <gtest/gtest.h>

namespace {

const QSize Screen(1280, 1024);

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

} // namespace
