// SPDX-License-Identifier: MIT
#pragma once
// Centring a window on the screen by its outer size. The frame a window manager puts around
// a window is known only some time after the window is shown, so the window is centred again
// once its frame is there.

class QWidget;

// Moves the window so that its outer rectangle is centred on the screen (each edge at least
// 0), now and once more when its frame first becomes known.
void CentreOnScreen(QWidget* Window);
