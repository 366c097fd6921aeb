// SPDX-License-Identifier: MIT
#pragma once
// Small value types shared by the controls: colours, fonts, pointers, geometry, mouse.

#include <cstdint>
#include <functional>
#include <string>

// Defines the plain data that controls and their event handlers exchange. Colours are packed
// integers in which one bit separates system colours from plain ones, so a colour has to pass
// through ColorToRGB before its channels mean anything. Font styles and shift states are bit sets
// held in unsigned integers, while fonts, rectangles and points are compared member by member.
class TObject;

// 0x00BBGGRR for plain colours; system colours carry the high bit and an index.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// Red sits in the lowest byte, so blue is 0xFF0000 and red 0x0000FF, the reverse of the usual web
// order.
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clPurple = 0x800080;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clInfoBk = clSystemColor | 24;

// Resolves a system colour to the plain colour it stands for here.
TColor ColorToRGB(TColor c);
// The channel getters do not resolve system colours: GetRValue(clWindow) gives the index 5, not a
// red level.
inline uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
inline uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
// RGB(212, 208, 200) gives 0x00C8D0D4.
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

// Each style is one bit, so they combine with |: bold and underlined is 1 | 4 = 5.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11; // negative: character height in pixels at 96 dpi
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    // Colours are compared unresolved: a font in clWindowText differs from one in clBlack,
    // although both resolve to black.
    bool operator==(const TFont&) const = default;
};

enum TCursor : int {
    crDefault = 0,
    crArrow = -2,
    crHourGlass = -11,
    crNo = -18,
    crHandPoint = -21,
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// One bit per key or button, so a TShiftState can hold several at once: Shift with the left button
// is 1 | 8 = 9.
enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = unsigned;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Right and Bottom lie just outside the rectangle: Left 10 and Right 30 make a width of 20.
    // Nothing orders the edges, so swapped ones give a negative size.
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// Virtual key codes the layer reports.
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_TAB = 0x09;
constexpr int VK_SPACE = 0x20;
constexpr int VK_UP = 0x26;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F4 = 0x73;
