// SPDX-License-Identifier: MIT
#include "platform/controls/Timer.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <thread>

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

// Stamps each posted event of the program's own kinds as it is delivered. A tick arrives as
// such an event, and its delivery is stamped before the timer starts counting the next
// interval; a stamp taken inside the tick's handler would be a little late and could show a
// whole interval as a few microseconds short.
class TDeliveryStamp : public QObject {
public:
    explicit TDeliveryStamp(const QElapsedTimer& clock) : FClock(clock) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() >= QEvent::User)
            Last = static_cast<double>(FClock.nsecsElapsed()) / 1e6;
        return QObject::eventFilter(watched, e);
    }
    double Last = 0;

private:
    const QElapsedTimer& FClock;
};

// On the real clock no tick comes early: the first a whole interval after enabling, each next
// one a whole interval after the one before, also when a tick's handling took long (a big
// picture) and the timer's own time for the next one has already passed.
TEST(RealClockTimer, NoTickComesBeforeAWholeInterval) {
    THarness h;
    UseManualClock(nullptr);
    auto* timer = new TTimer(&h.App());
    timer->SetEnabled(false);
    timer->SetInterval(100);
    std::vector<double> at;
    QElapsedTimer clock;
    TDeliveryStamp stamp(clock);
    QCoreApplication::instance()->installEventFilter(&stamp);
    timer->OnTimer = [&](TObject*) {
        at.push_back(stamp.Last);
        if (at.size() == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (at.size() == 8)
            timer->SetEnabled(false);
    };
    clock.start();
    timer->SetEnabled(true);
    QElapsedTimer guard;
    guard.start();
    while (timer->Enabled() && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::instance()->removeEventFilter(&stamp);
    UseManualClock(&h.Clock());
    ASSERT_EQ(at.size(), 8u);
    EXPECT_GE(at[0], 100.0);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], 100.0) << "tick " << i + 1;
}

} // namespace
