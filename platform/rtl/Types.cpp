// SPDX-License-Identifier: MIT
#include "platform/rtl/Types.h"

// Plain colours lose everything above their low 24 bits; those with the clSystemColor bit are
// looked up in a fixed table, where an unlisted index gives black.
TColor ColorToRGB(TColor c) {
    if (!(c & clSystemColor))
        return c & 0xFFFFFF;
    switch (c) {
    case clWindow: return clWhite;
    case clWindowText: return clBlack;
    case clBtnFace: return RGB(212, 208, 200);
    case clGrayText: return RGB(128, 128, 128);
    case clBtnText: return clBlack;
    case clHighlight: return RGB(10, 36, 106);
    case clHighlightText: return clWhite;
    case clInfoBk: return RGB(255, 255, 225);
    default: return clBlack;
    }
}
