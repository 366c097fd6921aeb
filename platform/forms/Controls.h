// SPDX-License-Identifier: MIT
#pragma once
// The control base classes. A control owns its Qt widget (made on first need); the program
// sees only this interface. "Getting its window" (CreateWnd) is a separate moment: when the
// control's form is first shown, or at once for the main form's own window.

#include "platform/rtl/DesignValue.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Classes.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;
class QObject;
class QPainter;
class TForm;
class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // The form this control stands on (a form answers itself).
    TForm* ParentForm() const;
    // This control as a form; nullptr for any other control.
    virtual TForm* AsForm() { return nullptr; }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }
    TRect BoundsRect() const { return Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    const std::string& Caption() const { return FCaption; }
    virtual void SetCaption(const std::string& value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value);
    bool ShowHint() const;
    void SetShowHint(bool value);
    // The hint the pointer would show over this control now ("" for none).
    std::string ActiveHint() const;

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value);
    bool ParentFont() const { return FParentFont; }
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int value) { FTabOrder = value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }

    void Invalidate();
    bool Focused() const;
    virtual bool CanFocus() const;
    // A button that Enter presses anywhere in its form.
    virtual bool IsDefaultButton() const { return false; }
    void SetFocus();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Reads one property of the stored design; raises for a name the control does not know.
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;

    // Layer internals: the Qt widget, and the moment the control gets its window.
    QWidget* Widget();
    bool WidgetMade() const { return FWidget != nullptr; }
    bool HandleAllocated() const { return FWndCreated; }
    // The control whose widget this is; nullptr for a widget of no control.
    static TControl* OfWidget(const QObject* w);
    virtual void HandleNeeded();

    // Entry points from the widget's events (mouse in client coordinates).
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    // Returns true when the key was used.
    virtual bool KeyDown(int Key, TShiftState Shift);
    virtual void Resized() {}
    // Ends any mouse tracking the control is doing (the error report calls it on the control
    // holding the capture).
    virtual void CancelMode() {}

    // The control that holds the mouse capture, if any.
    static TControl* CaptureControl();
    static void SetCaptureControl(TControl* control);

protected:
    virtual QWidget* CreateWidget();
    // Makes the widget afresh (a setting that picks the kind of widget changed).
    void RecreateWidget();
    virtual void CreateWnd() {}
    // The widget that receives the mouse (a scroll area's viewport, say).
    virtual QWidget* MouseWidget();
    virtual void ApplyFont();
    virtual void ApplyColor();
    virtual void ApplyEnabled();
    virtual void FontChanged() {}
    void FontFromParent(const TFont& f);
    // Takes a ShowHint setting without breaking the link to the parent's.
    void InheritShowHint(bool value);
    static TFont ReadFont(const TDesignValue& v, TFont base);
    static TColor ReadColor(const TDesignValue& v);

    TWinControl* FParent = nullptr;
    QWidget* FWidget = nullptr;
    QObject* FFilter = nullptr;
    bool FWndCreated = false;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = TAlign::alNone;
    bool FVisible = true;
    bool FEnabled = true;
    std::string FCaption;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TFont FFont;
    bool FParentFont = true;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    int FTabOrder = -1;
    bool FTabStop = false;

    friend class TWinControl;
    friend class TForm;
};

// A control that can hold other controls.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int i) const { return FControls.at(static_cast<size_t>(i)); }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    // Lays out the aligned children within the client area.
    void AlignControls();
    // Client origin within the widget (a toolbar's items start below its edge, say).
    virtual TPoint ClientOrigin() const { return {0, 0}; }
    void HandleNeeded() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Children in tab order, for focus moves.
    std::vector<TControl*> TabList() const;
    // Every control in tab order, a container's controls right after the container.
    std::vector<TControl*> TabOrderList() const;
    // The first control, depth first, that Match accepts; nullptr when none does.
    TControl* FindNested(const std::function<bool(TControl*)>& Match) const;

protected:
    void FontChanged() override;
    std::vector<TControl*> FControls;
    bool FAligning = false;
};

// A control without a window of its own that paints on its parent's surface.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
    // True while the control paints.
    bool Painting() const { return FPainting; }
    // Layer internal: paints the control with a painter set up on its widget. Errors thrown
    // here are reported after the paint.
    virtual void PaintWidget(QPainter& Painter);

protected:
    QWidget* CreateWidget() override;
    bool FPainting = false;
    friend class TPaintWidget;
};

// Finds the control of a given type by name among a component's owned components.
template <class T> T* FindControl(TComponent* owner, const std::string& name) {
    return dynamic_cast<T*>(owner->FindComponent(name));
}
