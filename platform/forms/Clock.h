// SPDX-License-Identifier: MIT
#pragma once
// Where timers get their time: the real clock, or a clock a test moves by hand.

#include <cstdint>
#include <map>

class TTimer;

class TTimerClock {
public:
    virtual ~TTimerClock() = default;
    // Starts (or restarts) the timer's countdown of IntervalMs from now.
    virtual void Start(TTimer* Timer, uint32_t IntervalMs) = 0;
    virtual void Stop(TTimer* Timer) = 0;
};

TTimerClock* CurrentTimerClock();

// A clock that only moves when told: Advance runs every tick that falls due, in time order,
// with pending events (repaints) handled before each tick.
class TManualClock : public TTimerClock {
public:
    TManualClock();
    ~TManualClock() override;
    void Start(TTimer* Timer, uint32_t IntervalMs) override;
    void Stop(TTimer* Timer) override;
    void Advance(uint64_t Ms);
    uint64_t Now() const { return FNow; }
    bool Running(const TTimer* Timer) const { return FDue.count(const_cast<TTimer*>(Timer)) != 0; }

private:
    struct TEntry {
        uint64_t Due;
        uint32_t Interval;
    };
    uint64_t FNow = 0;
    std::map<TTimer*, TEntry> FDue;
};
