// SPDX-License-Identifier: MIT
#pragma once
// Centring a window on the screen by its outer size. The frame a window manager puts around
// a window is known only some time after the window is shown, so the window is centred again
// once its frame is there.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Whether a frame Qt reports around a client area is one a window manager has made: bigger
// than the client area and no smaller in either direction. While kwin frames a window it
// reports a 1 x 1 frame for a moment; that, or the client area alone, is no frame to centre by.
bool IsWholeFrame(const QSize& Frame, const QSize& Client);
// The top-left corner of a window of this outer size centred on a monitor's rectangle (its
// origin included: a monitor need not start at the desktop's corner), each coordinate at
// least the monitor's own.
QPoint CentredTopLeft(const QRect& Monitor, const QSize& Outer);

// Moves the window so that its outer rectangle is centred on a monitor (each edge at least
// the monitor's), now and once more when its frame first becomes known. The monitor is the
// one Near is on; without Near, the primary monitor.
void CentreOnScreen(QWidget* Window, const QWidget* Near = nullptr);
// The monitor's rectangle a window centred near Near goes on (as above), in the desktop's
// coordinates; empty without a screen.
QRect CentringMonitor(const QWidget* Near);
