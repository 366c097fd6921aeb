// SPDX-License-Identifier: MIT
#include "platform/forms/Screen.h"

#include "platform/forms/Cursors.h"

#include <QApplication>
#include <QScreen>

// Reports the primary screen's size as Qt has it at each call, 0 without a screen, and keeps one
// application-wide cursor.
int TScreen::Width() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor)
        return;
    // Qt stacks override cursors; popping ours before pushing the next keeps at most one there.
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = value;
    if (value != crDefault)
        QApplication::setOverrideCursor(ToQCursor(value));
}

TScreen* Screen() {
    static TScreen screen;
    return &screen;
}
