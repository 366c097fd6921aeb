// SPDX-License-Identifier: MIT
#include "platform/controls/LinkLabel.h"

#include "platform/forms/Shell.h"
#include "platform/rtl/SysUtils.h"

namespace {
// Runs a label as a link whose state is the jump mode, the visited flag and the pending press.
// UpdateLook derives font and cursor from that state and the colours, so code that changes one of
// them calls it afterwards. MouseDown arms FPressed, MouseUp uses it up and calls Click, and
// Activate reaches the same Click without a mouse. Click opens what JumpTarget picks and switches
// the link off if that fails.
bool IsBlank(const std::string& s) {
    // Read as unsigned, so bytes above 127, as in UTF-8 letters, count as text and not as negative
    // values below the space.
    for (unsigned char ch : s)
        if (ch > ' ')
            return false;
    return true;
}
} // namespace

TLMDSimpleLabel::TLMDSimpleLabel(TComponent* AOwner) : TLabel(AOwner) {}

void TLMDSimpleLabel::SetJumpMode(TJumpMode value) {
    if (FJumpMode == value)
        return;
    FJumpMode = value;
    // Reset here because UpdateLook returns at once in this mode and would leave the hand cursor.
    if (value == TJumpMode::jmNone)
        SetCursor(crDefault);
    UpdateLook();
}

void TLMDSimpleLabel::SetInActiveColor(TColor value) {
    FInActiveColor = value;
    UpdateLook();
}

void TLMDSimpleLabel::SetActiveColor(TColor value) {
    FActiveColor = value;
    UpdateLook();
}

void TLMDSimpleLabel::SetJumpUnderline(bool value) {
    FJumpUnderline = value;
    UpdateLook();
}

void TLMDSimpleLabel::UpdateLook() {
    if (FJumpMode != TJumpMode::jmInternet)
        return;
    TFont f = FFont;
    f.Color = FVisited ? FActiveColor : FInActiveColor;
    if (FJumpUnderline)
        f.Style |= fsUnderline;
    if (!(f == FFont) || FParentFont)
        SetFont(f);
    if (FCursor != crHandPoint)
        SetCursor(crHandPoint);
    Invalidate();
}

std::string TLMDSimpleLabel::JumpTarget() const {
    if (!IsBlank(FJump))
        return FJump;
    if (FCaption.find('@') != std::string::npos)
        return "mailto:" + FCaption;
    return FCaption;
}

void TLMDSimpleLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FEnabled) // a disabled link no longer reacts to the mouse
        return;
    if (Button == TMouseButton::mbLeft) {
        // The second press of a double-click makes no second click.
        FPressed = !(Shift & ssDouble);
        // Done on the press, not the click, so a press dragged off the label still changes the
        // colour although nothing opens.
        if (FJumpMode == TJumpMode::jmInternet && !FVisited) {
            FVisited = true;
            UpdateLook();
        }
    }
    TLabel::MouseDown(Button, Shift, X, Y);
}

void TLMDSimpleLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FEnabled)
        return;
    if (Button == TMouseButton::mbLeft && FPressed) {
        // Cleared before Click runs, so one press gives at most one click even if Click throws.
        FPressed = false;
        // Released off the label: no click.
        if (X >= 0 && Y >= 0 && X < FWidth && Y < FHeight)
            Click();
    }
    TLabel::MouseUp(Button, Shift, X, Y);
}

void TLMDSimpleLabel::Activate() {
    if (!FEnabled)
        return;
    if (FJumpMode == TJumpMode::jmInternet && !FVisited) {
        FVisited = true;
        UpdateLook();
    }
    Click();
}

void TLMDSimpleLabel::Click() {
    // Mode and target are read after this call, so a handler that changes them decides what opens.
    TLabel::Click();
    if (FJumpMode != TJumpMode::jmInternet)
        return;
    if (!ShellSucceeded(ShellOpen(JumpTarget()))) {
        // Must come before anything else can click again: the mode change also restores the
        // cursor, and once disabled, the mouse methods and Activate return early.
        SetJumpMode(TJumpMode::jmNone);
        SetEnabled(false);
    }
}

void TLMDSimpleLabel::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Jump") {
        SetJump(Value.AsString());
    } else if (Name == "JumpMode") {
        const std::string& v = Value.AsString();
        // Rejected before SetJumpMode, so an unknown word leaves the mode as it was.
        if (v != "jmInternet" && v != "jmNone")
            throw EInvalidOperation("Unknown jump mode " + v);
        SetJumpMode(v == "jmInternet" ? TJumpMode::jmInternet : TJumpMode::jmNone);
    } else if (Name == "InActiveColor") {
        SetInActiveColor(ReadColor(Value));
    } else if (Name == "ActiveColor") {
        SetActiveColor(ReadColor(Value));
    } else if (Name == "JumpUnderline") {
        SetJumpUnderline(Value.AsBool());
    } else {
        TLabel::SetDesignProperty(Name, Value);
        // A font read after the jump mode keeps the link's colour and underline.
        if (Name == "Font")
            UpdateLook();
    }
}
