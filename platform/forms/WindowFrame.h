// SPDX-License-Identifier: MIT
#pragma once
// The frame a window manager draws around a top-level window, as the X server knows it now.
// Qt caches the frame margins and refreshes them late after a state change (maximize,
// restore), so a window's outer size is read here from the window manager's own record.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// Left, top, right and bottom frame widths of a top-level widget, in pixels: on X11 read
// from the window's _NET_FRAME_EXTENTS now; elsewhere, or where the window manager sets none,
// the margins Qt reports.
QMargins WindowFrameExtents(const QWidget* TopLevel);
// The extents the window manager has recorded on the window (X11 _NET_FRAME_EXTENTS), in the
// window's own pixels; false while it has recorded none (not framed yet, no window manager,
// not X11).
bool ManagerFrameExtents(const QWidget* TopLevel, QMargins& Extents);
// Where the client area's top-left corner is on the screen: on X11 as the X server has it now
// (Qt's record of a window's place can lag behind the window manager's moves); elsewhere
// Qt's.
QPoint WindowClientOrigin(const QWidget* TopLevel);
// The whole window, frame included, in screen coordinates.
QRect WindowOuterGeometry(const QWidget* TopLevel);
// The whole window as the X server has it now: the client window's place and size with the
// manager's frame extents around it (none where it records none). False off X11 and while
// the window is not on the screen. Qt takes a manager's changes in a while; this is the
// window the manager has made, as it has made it.
bool ServerOuterGeometry(const QWidget* TopLevel, QRect& Outer);
// Whether a window manager runs on the X display (it names its check window on the root
// window, as EWMH asks); false off X11.
bool WindowManagerRunning();
// Asks the window manager for the frame it will put around a window not yet shown
// (_NET_REQUEST_FRAME_EXTENTS) and waits, up to a bound and running no events, for its
// answer. False off X11, with no manager, with one that does not list the request among
// those it supports, or when no answer came in time.
bool RequestFrameExtents(QWidget* TopLevel, QMargins& Extents, int Milliseconds);
// Only asks: the answer comes while the program goes on, for RequestFrameExtents to find
// later without waiting. False where RequestFrameExtents would not ask either.
bool AskFrameExtents(QWidget* TopLevel);
// Waits, up to a bound, until the X server shows a top-level window that has just been shown
// (the window manager, if any, has taken it on, framed and placed it, and mapped it). Runs
// no events meanwhile. False when it did not come in time, or off X11.
bool WaitUntilOnScreen(const QWidget* TopLevel, int Milliseconds);

// Frame widths the X server counts in its pixels, in a window's own pixels at this device
// pixel ratio (rounded to the nearest).
QMargins ToLogical(const QMargins& Device, double Ratio);

// Tells the forms when a window manager changes a frame without moving or resizing the
// window under it (a border coming or going with maximizing), so their outer size follows.
// Installed once per Qt application; does nothing off X11.
void WatchWindowFrames();

// Makes a top-level window belong to another one for the window manager (X11
// WM_TRANSIENT_FOR): a modal box or dialog is kept above the window it was opened from, and
// no other.
void SetTransientOwner(QWidget* TopLevel, QWidget* Owner);
