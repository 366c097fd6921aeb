// SPDX-License-Identifier: MIT
#pragma once
// Layer internal: mouse pointers as Qt cursors. The pointers the program carries among its
// resources take the place of the system's shapes once they are loaded.

#include "platform/rtl/Types.h"

#include <QCursor>

QCursor ToQCursor(TCursor c);
// Loads the resource pointers; the application does it once at start-up. A pointer whose
// pictures are missing keeps the system's shape.
void LoadResourceCursors();
