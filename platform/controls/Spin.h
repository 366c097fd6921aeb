// SPDX-License-Identifier: MIT
#pragma once
// The spin button: an up arrow over a down arrow, worked with the mouse only.
//  - A step (OnUpClick / OnDownClick) comes when the left button is released over the arrow
//    on which it was pressed.
//  - Held, the arrow repeats: first 400 ms after the press, then every 100 ms, but only while
//    the pointer is over it (it then shows pressed). The beat goes on while the pointer is
//    off, so coming back resumes at the next 100 ms beat.
//  - Not a tab stop; pressing it leaves the keyboard focus where it was.
//  - An error in a repeated step ends the press before the error is reported (CancelMode).

#include "platform/controls/Timer.h"
#include "platform/forms/Controls.h"

#include <cstdint>
#include <memory>

enum class TSpinArrow { None, Up, Down };

class TSpinButton : public TWinControl {
public:
    explicit TSpinButton(TComponent* AOwner);
    ~TSpinButton() override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

    // The arrow the left button went down on (None when no press is being tracked).
    TSpinArrow PressedArrow() const { return FPressed; }
    // The arrow drawn pressed now: the pressed one while the pointer is over it.
    TSpinArrow ShownDown() const { return FOver ? FPressed : TSpinArrow::None; }
    // Which arrow a point of the control falls on. The two share the middle row, which
    // belongs to the down arrow, drawn over the up arrow's lower edge.
    TSpinArrow ArrowAt(int X, int Y) const;
    // The arrows' areas in client pixels.
    TRect UpRect() const;
    TRect DownRect() const;

    static constexpr uint32_t FirstRepeatMs = 400;
    static constexpr uint32_t RepeatMs = 100;

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void CancelMode() override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;

    // One step of an arrow, as a click on it makes.
    void Step(TSpinArrow Arrow);

    // Layer internal: draws both arrows on the widget.
    void PaintArrows(QPainter& Painter);

protected:
    QWidget* CreateWidget() override;

private:
    void RepeatTick();
    void SetOver(bool value);
    void EndPress();

    TSpinArrow FPressed = TSpinArrow::None;
    bool FOver = false;
    std::unique_ptr<TTimer> FRepeat;
};
