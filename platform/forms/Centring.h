// SPDX-License-Identifier: MIT
#pragma once
// Centring a window on the screen by its outer size. The frame a window manager puts around
// a window is known only some time after the window is shown, so the window is centred again
// once its frame is there.

#include <QPoint>
#include <QSize>

class QWidget;

// Whether a frame Qt reports around a client area is one a window manager has made: bigger
// than the client area and no smaller in either direction. While kwin frames a window it
// reports a 1 x 1 frame for a moment; that, or the client area alone, is no frame to centre by.
bool IsWholeFrame(const QSize& Frame, const QSize& Client);
// The top-left corner of a window of this outer size centred on a screen of this size, each
// coordinate at least 0.
QPoint CentredTopLeft(const QSize& Screen, const QSize& Outer);

// Moves the window so that its outer rectangle is centred on the screen (each edge at least
// 0), now and once more when its frame first becomes known.
void CentreOnScreen(QWidget* Window);
