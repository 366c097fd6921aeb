// SPDX-License-Identifier: MIT
#pragma once
// Layer internal: mouse pointers as Qt cursors. The pointers the program carries among its
// resources take the place of the system's shapes once they are loaded.

#include "platform/rtl/Types.h"

#include <QCursor>

// The pointer for the primary screen's device pixel ratio.
QCursor ToQCursor(TCursor c);
// A two-colour pointer (set picture bits black, unset mask bits transparent) enlarged to a
// screen of Ratio device pixels per pixel by whole pixels; HotSpot in the picture's pixels.
QCursor ScaledPointer(const QImage& Picture, const QImage& Mask, const QPoint& HotSpot,
                      double Ratio);
// Loads the resource pointers; the application does it once at start-up. A pointer whose
// pictures are missing keeps the system's shape.
void LoadResourceCursors();
