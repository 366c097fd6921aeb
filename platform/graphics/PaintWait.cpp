// SPDX-License-Identifier: MIT
#include "platform/graphics/PaintWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>
#include <set>
#include <utility>

namespace {

// A queue longer than this drops further pointer moves (a long wait with a restless mouse);
// presses, releases, keys and ticks are always kept.
constexpr size_t MaxHeldMoves = 4096;

bool IsUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

std::set<int>& HeldTypes() {
    static std::set<int> types;
    return types;
}

std::function<bool(QObject*, QEvent*)>& Pass() {
    static std::function<bool(QObject*, QEvent*)> pass;
    return pass;
}

struct THeld {
    QPointer<QObject> Target;
    std::unique_ptr<QEvent> Event;
};

class THolder : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event == FReplaying || !Holding())
            return false;
        const QEvent::Type t = event->type();
        const bool tick = HeldTypes().count(int(t)) != 0;
        if (!tick && !IsUserInput(t))
            return false;
        // Input is held where it enters a window (or, for a shortcut, where it goes), so that
        // it later takes the whole way a fresh event takes; a tick where it is posted.
        if (!tick && t != QEvent::Shortcut && !watched->isWindowType())
            return false;
        if (!tick && Pass() && watched->isWindowType() && Pass()(watched, event))
            return false;
        if (t == QEvent::MouseMove && !FQueue.empty()) {
            THeld& last = FQueue.back();
            if (last.Target == watched && last.Event->type() == QEvent::MouseMove &&
                static_cast<QMouseEvent*>(last.Event.get())->buttons() ==
                    static_cast<QMouseEvent*>(event)->buttons()) {
                last.Event.reset(event->clone());
                return true;
            }
            if (FQueue.size() >= MaxHeldMoves)
                return true;
        }
        FQueue.push_back(THeld{QPointer<QObject>(watched),
                               std::unique_ptr<QEvent>(tick ? new QEvent(t) : event->clone())});
        return true;
    }

    bool Holding() const { return FHolds > 0 || !FQueue.empty(); }

    void Take() {
        if (FHolds++ == 0 && FQueue.empty())
            qApp->installEventFilter(this);
    }

    void Release() {
        if (--FHolds == 0)
            ScheduleReplay();
    }

    // The next held event runs as a call of its own, so that a loop a replayed event opens
    // (a message box, say) goes on taking the rest in order.
    void ScheduleReplay() {
        if (FScheduled || FHolds > 0)
            return;
        if (FQueue.empty()) {
            qApp->removeEventFilter(this);
            return;
        }
        FScheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { ReplayOne(); }, Qt::QueuedConnection);
    }

    void ReplayOne() {
        FScheduled = false;
        if (FHolds > 0)
            return;
        if (FQueue.empty()) {
            qApp->removeEventFilter(this);
            return;
        }
        THeld held = std::move(FQueue.front());
        FQueue.pop_front();
        ScheduleReplay();
        if (!held.Target)
            return;
        QEvent* previous = FReplaying;
        FReplaying = held.Event.get();
        QCoreApplication::sendEvent(held.Target, held.Event.get());
        FReplaying = previous;
    }

    int Count() const { return static_cast<int>(FQueue.size()); }
    // No hold left, and held input still to run.
    bool Replaying() const { return FHolds == 0 && !FQueue.empty(); }

  private:
    int FHolds = 0;
    bool FScheduled = false;
    QEvent* FReplaying = nullptr;
    std::deque<THeld> FQueue;
};

// The application's holder, made with the first hold; it goes with the application.
QPointer<THolder>& HolderSlot() {
    static QPointer<THolder> holder;
    return holder;
}

THolder* Holder(bool Make) {
    QPointer<THolder>& holder = HolderSlot();
    if (!holder && Make && QCoreApplication::instance())
        holder = new THolder(QCoreApplication::instance());
    return holder;
}

} // namespace

struct TInputHold::TToken {
    QPointer<THolder> Holder;
};

TInputHold::TInputHold() : FToken(std::make_unique<TToken>()) {
    if (THolder* h = Holder(true)) {
        FToken->Holder = h;
        h->Take();
    }
}

TInputHold::~TInputHold() {
    // A hold outliving its application has nothing left to release.
    if (FToken->Holder)
        FToken->Holder->Release();
}

bool InputHeld() {
    const THolder* h = Holder(false);
    return h && h->Holding();
}

int HeldInputCount() {
    const THolder* h = Holder(false);
    return h ? h->Count() : 0;
}

bool PaintThreadRunning() {
    return QCoreApplication::instance() != nullptr;
}

void PollOnPaintThread(int IntervalMs, std::function<bool()> Step) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto* timer = new QTimer(app);
    timer->setInterval(IntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(Step)] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

namespace {

// A window's repaint comes only once the input waiting for it has run, as the original
// platform paints only when no other message waits: the update Qt asks for is put off to a
// zero-time timer, which the event loop runs once it has delivered what the window system
// has sent by then (the clicks made during a slow paint, say). A run of clicks thus ends in
// one paint, of what the last one showed; updates asked for meanwhile join the one put off.
class TPaintAfterInput : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType() ||
            event == FLetThrough)
            return false;
        if (FPutOff.insert(watched).second) {
            // A widget that goes before its timer leaves no stale entry behind.
            connect(watched, &QObject::destroyed, this, &TPaintAfterInput::Forget,
                    Qt::UniqueConnection);
            PaintWhenIdle(watched);
        }
        return true;
    }

  private:
    void Forget(QObject* Gone) { FPutOff.erase(Gone); }

    // The timer goes with the widget: it never fires for one that is gone.
    void PaintWhenIdle(QObject* Target) {
        QTimer::singleShot(0, Target, [this, Target] {
            // Held input still to run (a decode that went on behind has ended) comes first;
            // while the decode goes on, the windows repaint what they showed.
            const THolder* holder = Holder(false);
            if (holder && holder->Replaying()) {
                PaintWhenIdle(Target);
                return;
            }
            FPutOff.erase(Target);
            QEvent update(QEvent::UpdateRequest);
            QEvent* previous = std::exchange(FLetThrough, &update);
            QCoreApplication::sendEvent(Target, &update);
            FLetThrough = previous;
        });
    }

    std::set<QObject*> FPutOff; // widgets whose update waits for the timer
    QEvent* FLetThrough = nullptr;
};

} // namespace

void PaintAfterPendingInput() {
    static QPointer<TPaintAfterInput> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new TPaintAfterInput(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

void HoldEventType(int Type) {
    HeldTypes().insert(Type);
}

void SetInputHoldPass(std::function<bool(QObject*, QEvent*)> Function) {
    Pass() = std::move(Function);
}
