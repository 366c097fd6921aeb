// SPDX-License-Identifier: MIT
#pragma once
// The timer: ticks every Interval milliseconds while enabled.
//  - Setting Enabled or Interval to the value it has does nothing; a change while enabled
//    restarts the countdown.
//  - An Interval of 0 gives no ticks and no error.
//  - Ticks never pile up: at most one is pending, handled after pending repaints, and a tick
//    that falls due while the previous one is still being handled (say, its message box is
//    open) is dropped.

#include "platform/rtl/Classes.h"

#include <cstdint>

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t value);
    TNotifyEvent OnTimer;

    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;

    // Layer internals: a tick fell due.
    void TickDue();
    // Runs the handler unless a tick is still being handled.
    void Fire();

private:
    void UpdateTimer();
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    bool FTickPending = false;
    bool FInTick = false;
    class TTickReceiver* FReceiver = nullptr;
};

// Layer internal: the real clock's QTimers and the choice of clock.
void UseManualClock(class TManualClock* Clock);
