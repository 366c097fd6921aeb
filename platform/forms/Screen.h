// SPDX-License-Identifier: MIT
#pragma once
// The screen: its size and the pointer shown over every window.

#include "platform/rtl/Types.h"

class TScreen {
public:
    int Width() const;
    int Height() const;
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

private:
    TCursor FCursor = crDefault;
};
TScreen* Screen();
