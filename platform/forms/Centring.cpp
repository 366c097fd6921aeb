#include "platform/forms/Centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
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
    w->move(std::max((s.width() - outer.width()) / 2, 0),
            std::max((s.height() - outer.height()) / 2, 0));
}

// Waits for the first event that shows the frame, centres by it, and goes.
class TCentreWhenFramed : public QObject {
public:
    explicit TCentreWhenFramed(QWidget* w) : QObject(w), FWindow(w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            if (Framed(FWindow)) {
                FWindow->removeEventFilter(this);
                MoveToCentre(FWindow);
                deleteLater();
            }
            break;
        case QEvent::Hide:
            FWindow->removeEventFilter(this);
            deleteLater();
            break;
        default: break;
        }
        return false;
    }

private:
    QWidget* FWindow;
};

} // namespace

void CentreOnScreen(QWidget* w) {
    MoveToCentre(w);
    if (!Framed(w))
        new TCentreWhenFramed(w);
}
