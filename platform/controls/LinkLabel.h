// SPDX-License-Identifier: MIT
#pragma once
// The link label: a label that opens its link (a "mailto:" address, a web address) with the
// desktop's handler when clicked.

#include "platform/controls/StdCtrls.h"

#include <string>

enum class TJumpMode { jmNone, jmInternet };

// In internet mode the label shows as a link (inactive colour, underlined, pointing hand).
// A left press marks it visited (active colour) for good; a click runs OnClick, then opens
// the target. A link the desktop cannot open leaves internet mode and is disabled for good,
// without a message.
class TLMDSimpleLabel : public TLabel {
  public:
    explicit TLMDSimpleLabel(TComponent* AOwner);

    const std::string& Jump() const { return FJump; }
    void SetJump(const std::string& value) { FJump = value; }
    TJumpMode JumpMode() const { return FJumpMode; }
    void SetJumpMode(TJumpMode value);
    TColor InActiveColor() const { return FInActiveColor; }
    void SetInActiveColor(TColor value);
    TColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(TColor value);
    bool JumpUnderline() const { return FJumpUnderline; }
    void SetJumpUnderline(bool value);
    bool Visited() const { return FVisited; }

    // What a click opens: Jump as it is when it holds more than blanks, else the caption,
    // with "mailto:" in front when it holds an "@".
    std::string JumpTarget() const;

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    // What a left click on an enabled label does, for a caller without a mouse: marks it
    // visited, then clicks.
    void Activate();
    void CancelMode() override { FPressed = false; }
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;

  private:
    void UpdateLook();
    std::string FJump;
    TJumpMode FJumpMode = TJumpMode::jmNone;
    TColor FInActiveColor = RGB(0, 0, 255);
    TColor FActiveColor = RGB(128, 0, 128);
    bool FJumpUnderline = true;
    bool FVisited = false;
    // A left press on the label waits for its release.
    bool FPressed = false;
};
