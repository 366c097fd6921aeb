// SPDX-License-Identifier: MIT
#include "platform/forms/Centring.h"

#include "platform/forms/Trace.h"
#include "platform/forms/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

bool IsWholeFrame(const QSize& frame, const QSize& client) {
    return frame != client && frame.width() >= client.width() && frame.height() >= client.height();
}

QPoint CentredTopLeft(const QRect& monitor, const QSize& outer) {
    return {monitor.left() + std::max((monitor.width() - outer.width()) / 2, 0),
            monitor.top() + std::max((monitor.height() - outer.height()) / 2, 0)};
}

QRect CentringMonitor(const QWidget* near) {
    const QScreen* screen = near && near->isVisible() ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

namespace {

// Whether the window manager has framed the window, as Qt knows it.
bool Framed(const QWidget* w) { return IsWholeFrame(w->frameGeometry().size(), w->size()); }

// Where a window of this outer size has its frame's top-left corner when centred on the
// monitor (recorded in the trace); false without one.
bool CentredPosition(const QWidget* w, const QRect& monitor, const QSize& outer, QPoint& at) {
    if (monitor.isEmpty())
        return false;
    at = CentredTopLeft(monitor, outer);
    if (TraceEnabled())
        Trace("centre " + std::to_string(w->winId()) + " outer " + std::to_string(outer.width()) +
              " " + std::to_string(outer.height()) + " client " + std::to_string(w->width()) +
              " " + std::to_string(w->height()) + " at " + std::to_string(at.x()) + " " +
              std::to_string(at.y()));
    return true;
}

// Centres by the frame Qt knows (the client area alone before the window is framed).
void MoveToCentre(QWidget* w, const QRect& monitor) {
    QPoint at;
    if (CentredPosition(w, monitor, Framed(w) ? w->frameGeometry().size() : w->size(), at))
        w->move(at);
}

// Centres a framed window by the frame the window manager recorded, placing the client area
// itself: Qt's own frame margins can still be those of the unframed window, and a move by them
// would place the frame where the client area should be.
void MoveToCentre(QWidget* w, const QRect& monitor, const QMargins& extents) {
    QPoint at;
    if (CentredPosition(w, monitor, w->size().grownBy(extents), at))
        w->setGeometry(at.x() + extents.left(), at.y() + extents.top(), w->width(), w->height());
}

// Waits for the frame, centres by it, and goes. The frame shows in one of the window's first
// events; when the window manager frames the window after the last of them (its reparenting
// moves nothing, so no event follows), a look a little later finds it. A display without a
// window manager frames nothing: then the last look ends the wait.
class TCentreWhenFramed : public QObject {
public:
    TCentreWhenFramed(QWidget* w, const QRect& monitor)
        : QObject(w), FWindow(w), FMonitor(monitor) {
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
            MoveToCentre(FWindow, FMonitor, extents);
        else
            MoveToCentre(FWindow, FMonitor);
    }
    void Stop() {
        if (FDone)
            return;
        FDone = true;
        FWindow->removeEventFilter(this);
        deleteLater();
    }

    QWidget* FWindow;
    QRect FMonitor;
    bool FDone = false;
};

} // namespace

void CentreOnScreen(QWidget* w, const QWidget* near) {
    // Chosen once: the window's own first placement must not decide where it belongs.
    const QRect monitor = CentringMonitor(near);
    MoveToCentre(w, monitor);
    if (!Framed(w))
        new TCentreWhenFramed(w, monitor);
}
