#include "platform/forms/Centring.h"

#include "platform/forms/Trace.h"
#include "platform/forms/WindowFrame.h"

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

// Centres a framed window by the frame the window manager recorded, placing the client area
// itself: Qt's own frame margins can still be those of the unframed window, and a move by them
// would place the frame where the client area should be.
void MoveToCentre(QWidget* w, const QMargins& extents) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = w->size().grownBy(extents);
    const QRect s = screen->geometry();
    const int x = std::max((s.width() - outer.width()) / 2, 0);
    const int y = std::max((s.height() - outer.height()) / 2, 0);
    if (TraceEnabled())
        Trace("centre " + std::to_string(w->winId()) + " outer " + std::to_string(outer.width()) +
              " " + std::to_string(outer.height()) + " client " + std::to_string(w->width()) +
              " " + std::to_string(w->height()) + " at " + std::to_string(x) + " " +
              std::to_string(y));
    w->setGeometry(x + extents.left(), y + extents.top(), w->width(), w->height());
}

// Waits for the frame, centres by it, and goes. The frame shows in one of the window's first
// events; when the window manager frames the window after the last of them (its reparenting
// moves nothing, so no event follows), a look a little later finds it. A display without a
// window manager frames nothing: then the last look ends the wait.
class TCentreWhenFramed : public QObject {
public:
    explicit TCentreWhenFramed(QWidget* w) : QObject(w), FWindow(w) {
        w->installEventFilter(this);
        for (const int ms : {250, 1000, 3000})
            QTimer::singleShot(ms, this, [this, ms] {
                CentreIfFramed();
                if (ms == 3000)
                    Stop();
            });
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
        if (FDone)
            return;
        QMargins extents;
        const bool recorded = ManagerFrameExtents(FWindow, extents);
        if (!recorded && !Framed(FWindow))
            return;
        // Done before moving: the move's own events come back here.
        Stop();
        if (recorded)
            MoveToCentre(FWindow, extents);
        else
            MoveToCentre(FWindow);
    }
    void Stop() {
        if (FDone)
            return;
        FDone = true;
        FWindow->removeEventFilter(this);
        deleteLater();
    }

    QWidget* FWindow;
    bool FDone = false;
};

} // namespace

void CentreOnScreen(QWidget* w) {
    MoveToCentre(w);
    if (!Framed(w))
        new TCentreWhenFramed(w);
}
