#include "platform/forms/Centring.h"

#include "platform/forms/Trace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

bool Framed(const QWidget* w) { return w->frameGeometry().size() != w->size(); }

void MoveToCentre(QWidget* w) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = w->frameGeometry().size();
    const QRect s = screen->geometry();
    const int x = std::max((s.width() - outer.width()) / 2, 0);
    const int y = std::max((s.height() - outer.height()) / 2, 0);
    if (TraceEnabled())
        Trace("centre " + std::to_string(w->winId()) + " outer " + std::to_string(outer.width()) +
              " " + std::to_string(outer.height()) + " client " + std::to_string(w->width()) +
              " " + std::to_string(w->height()) + " at " + std::to_string(x) + " " +
              std::to_string(y));
    w->move(x, y);
}

// Waits for the frame, centres by it, and goes. The frame shows in the window's events or, when
// the window manager frames the window after the last of them (its reparenting moves nothing,
// so no event follows), only in a look at the frame: so it looks at every event and every
// 20 ms, for a few seconds (a display without a window manager frames nothing).
class TCentreWhenFramed : public QObject {
public:
    explicit TCentreWhenFramed(QWidget* w) : QObject(w), FWindow(w) {
        w->installEventFilter(this);
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            if (++FLooks > 150)
                Stop();
            else
                CentreIfFramed();
        });
        FTimer.start();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            CentreIfFramed();
            break;
        case QEvent::Hide:
            Stop();
            break;
        default: break;
        }
        return false;
    }

private:
    void CentreIfFramed() {
        if (FDone || !Framed(FWindow))
            return;
        MoveToCentre(FWindow);
        Stop();
    }
    void Stop() {
        if (FDone)
            return;
        FDone = true;
        FTimer.stop();
        FWindow->removeEventFilter(this);
        deleteLater();
    }

    QWidget* FWindow;
    QTimer FTimer;
    int FLooks = 0;
    bool FDone = false;
};

} // namespace

void CentreOnScreen(QWidget* w) {
    MoveToCentre(w);
    if (!Framed(w))
        new TCentreWhenFramed(w);
}
