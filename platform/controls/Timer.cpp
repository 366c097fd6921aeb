// SPDX-License-Identifier: MIT
#include "platform/controls/Timer.h"

#include "platform/forms/Clock.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/PaintWait.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <map>

namespace {
const QEvent::Type kTickEvent = static_cast<QEvent::Type>(QEvent::User + 101);
TManualClock* gManual = nullptr;
} // namespace

class TTickReceiver : public QObject {
public:
    explicit TTickReceiver(TTimer* timer) : FTimer(timer) {}
    bool event(QEvent* e) override {
        if (e->type() == kTickEvent) {
            // The next tick one whole interval after this one is handled: a tick held back
            // behind repaints does not make the next one come early.
            if (FTimer->Enabled() && FTimer->Interval() != 0 && FTimer->OnTimer)
                Clock.start();
            FTimer->Fire();
            return true;
        }
        return QObject::event(e);
    }
    QTimer Clock;

private:
    TTimer* FTimer;
};

// The real clock: one single-shot QTimer per timer, exact to the millisecond (a coarse timer
// may fire a twentieth of its interval early) and started again as each tick is handled; a
// tick is posted at low priority so that pending repaints come first.
class TRealClock : public TTimerClock {
public:
    // A tick waits, like the user's input, while a paint waits for a long decode.
    TRealClock() { HoldEventType(kTickEvent); }
    void Start(TTimer* timer, uint32_t interval) override {
        auto& t = Receivers[timer];
        if (!t) {
            t = new TTickReceiver(timer);
            t->Clock.setSingleShot(true);
            t->Clock.setTimerType(Qt::PreciseTimer);
            QObject::connect(&t->Clock, &QTimer::timeout, t, [timer] { timer->TickDue(); });
        }
        t->Clock.start(static_cast<int>(std::min<uint32_t>(interval, INT32_MAX)));
    }
    void Stop(TTimer* timer) override {
        auto it = Receivers.find(timer);
        if (it != Receivers.end())
            it->second->Clock.stop();
    }
    void Forget(TTimer* timer) {
        auto it = Receivers.find(timer);
        if (it != Receivers.end()) {
            delete it->second;
            Receivers.erase(it);
        }
    }
    TTickReceiver* ReceiverFor(TTimer* timer) {
        auto& t = Receivers[timer];
        if (!t)
            t = new TTickReceiver(timer);
        return t;
    }
    std::map<TTimer*, TTickReceiver*> Receivers;
};

namespace {
TRealClock& RealClock() {
    static TRealClock clock;
    return clock;
}
} // namespace

TTimerClock* CurrentTimerClock() {
    return gManual ? static_cast<TTimerClock*>(gManual) : &RealClock();
}

void UseManualClock(TManualClock* clock) { gManual = clock; }

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    if (gManual)
        gManual->Stop(this);
    RealClock().Forget(this);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t value) {
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    TTimerClock* clock = CurrentTimerClock();
    clock->Stop(this);
    FTickPending = false;
    if (FEnabled && FInterval != 0 && OnTimer)
        clock->Start(this, FInterval);
}

void TTimer::TickDue() {
    if (FTickPending)
        return;
    FTickPending = true;
    QCoreApplication::postEvent(RealClock().ReceiverFor(this), new QEvent(kTickEvent),
                                Qt::LowEventPriority);
}

void TTimer::Fire() {
    FTickPending = false;
    if (FInTick || !FEnabled || FInterval == 0)
        return;
    FInTick = true;
    SafeCall([this] {
        if (OnTimer)
            OnTimer(this);
    });
    FInTick = false;
}

void TTimer::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Enabled")
        SetEnabled(Value.AsBool());
    else if (Name == "Interval") {
        const int v = Value.AsInt();
        SetInterval(static_cast<uint32_t>(v < 0 ? 0 : v));
    } else
        TComponent::SetDesignProperty(Name, Value);
}

void TTimer::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnTimer") {
        OnTimer = Handler.Notify;
        UpdateTimer();
    } else
        TComponent::SetDesignEvent(Name, Handler);
}

// --- TManualClock ---

TManualClock::TManualClock() = default;
TManualClock::~TManualClock() {
    if (gManual == this)
        gManual = nullptr;
}

void TManualClock::Start(TTimer* timer, uint32_t interval) {
    FDue[timer] = TEntry{FNow + interval, interval};
}

void TManualClock::Stop(TTimer* timer) { FDue.erase(timer); }

void TManualClock::Advance(uint64_t ms) {
    const uint64_t target = FNow + ms;
    for (;;) {
        QCoreApplication::processEvents();
        TTimer* next = nullptr;
        uint64_t due = 0;
        for (auto& [t, e] : FDue)
            if (e.Due <= target && (!next || e.Due < due)) {
                next = t;
                due = e.Due;
            }
        if (!next)
            break;
        FNow = due;
        FDue[next].Due = due + FDue[next].Interval;
        next->Fire();
    }
    // A nested Advance (from inside a tick's message box) may have gone further already.
    if (FNow < target)
        FNow = target;
    QCoreApplication::processEvents();
}
