// SPDX-License-Identifier: MIT
#include "platform/controls/Timer.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace {

struct TimerFixture : ::testing::Test {
    THarness h;
    TTimer* timer = new TTimer(&h.App());
    std::vector<uint64_t> ticks;
    void SetUp() override {
        timer->SetEnabled(false);
        timer->OnTimer = [this](TObject*) { ticks.push_back(h.Clock().Now()); };
    }
};

TEST_F(TimerFixture, FirstTickOneIntervalAfterEnablingThenEveryInterval) {
    h.Advance(500);
    timer->SetEnabled(true);
    h.Advance(3200);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1500, 2500, 3500}));
}

TEST_F(TimerFixture, SameValueAgainKeepsTheCountdownAChangeRestartsIt) {
    timer->SetEnabled(true);
    h.Advance(600);
    timer->SetEnabled(true);   // same value: nothing
    timer->SetInterval(1000); // same value: nothing
    h.Advance(500);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1000}));
    timer->SetInterval(2000); // restarts at 1100
    h.Advance(2500);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 3100}));
}

TEST_F(TimerFixture, IntervalZeroGivesNoTicksAndNoError) {
    timer->SetInterval(0);
    timer->SetEnabled(true);
    h.Advance(10000);
    EXPECT_TRUE(ticks.empty());
    EXPECT_TRUE(h.Boxes.empty());
    timer->SetInterval(1000);
    h.Advance(1000);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerFixture, DisablingStopsAtOnce) {
    timer->SetEnabled(true);
    h.Advance(1000);
    timer->SetEnabled(false);
    h.Advance(5000);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerFixture, TickWhileItsOwnMessageBoxIsOpenIsDroppedNotPiledUp) {
    timer->OnTimer = [this](TObject*) {
        ticks.push_back(h.Clock().Now());
        throw Exception("tick failed");
    };
    // While the first tick's error box is open, five more intervals pass.
    bool advanced = false;
    h.OnBox = [&](const TMessageBoxInfo&) {
        if (!advanced) {
            advanced = true;
            h.Advance(5000);
        }
    };
    timer->SetEnabled(true);
    h.Advance(1000);
    EXPECT_EQ(ticks, (std::vector<uint64_t>{1000}));
    EXPECT_EQ(h.Boxes.size(), 1u);
    // After the box closed the slideshow goes on.
    h.OnBox = nullptr;
    h.Advance(1000);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_EQ(h.Boxes.size(), 2u);
}

} // namespace
