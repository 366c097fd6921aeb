// SPDX-License-Identifier: MIT
#include "platform/forms/Controls.h"

#include "platform/forms/Accessible.h"
#include "platform/forms/Cursors.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/QtBridge.h"
#include "platform/forms/Trace.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// Keeps a control's state (bounds, font, colour, hint, visibility) apart from the Qt widget that
// displays it, so a control can be set up before it has a widget. The first call of Widget()
// builds the widget and pushes the stored state into it; after that the setters store a value and
// pass it on where the widget needs it. Events travel the other way, through an event filter to
// the control's virtual methods, which call the assigned handlers. Containers keep the list of
// their children and derive alignment, inherited settings and tab order from it. A widget property
// holds the address of its control and must be cleared before either goes away.
constexpr const char* kControlProperty = "pictavoControl";

// Buttons other than right and middle, such as back and forward, come out as the left button.
TMouseButton ToButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

// Merges keyboard modifiers and held buttons into one bit set: Shift held with the left button
// down gives ssShift | ssLeft. Qt leaves the button just released out of its held buttons, so a
// release does not report its own button here.
TShiftState ToShift(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

} // namespace

// Routes a widget's events to its control, each through the error guard.
class TControlFilter : public QObject {
public:
    // The parent is the control's widget, which thereby owns the filter and deletes it along with
    // itself.
    TControlFilter(TControl* control, QObject* parent) : QObject(parent), FControl(control) {}

    // The result tells Qt whether the event is used up. Mouse and resize events return false, so
    // the widget still does its own work after the control's handlers; tooltips are consumed, and
    // a key press is consumed if the control used it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* w = qobject_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            // The filter may also sit on a separate mouse widget, whose coordinates start at its
            // own corner; handlers expect the control's.
            const QPoint p = MapToControl(w, me->position().toPoint());
            TShiftState shift = ToShift(me->modifiers(), me->buttons());
            // A double-click acts first, then reports its second press.
            if (event->type() == QEvent::MouseButtonDblClick) {
                // Qt sends a double-click event in place of the second press, so MouseDown is
                // called from here as well, with ssDouble marking it. DblClick is limited to the
                // left button, while the MouseDown goes out for whichever button was used.
                shift |= ssDouble;
                if (me->button() == Qt::LeftButton)
                    SafeCall([&] { FControl->DblClick(); });
            }
            SafeCall([&] { FControl->MouseDown(ToButton(me->button()), shift, p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint p = MapToControl(w, me->position().toPoint());
            SafeCall([&] {
                FControl->MouseUp(ToButton(me->button()), ToShift(me->modifiers(), me->buttons()),
                                  p.x(), p.y());
            });
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint p = MapToControl(w, me->position().toPoint());
            SafeCall([&] {
                FControl->MouseMove(ToShift(me->modifiers(), me->buttons()), p.x(), p.y());
            });
            return false;
        }
        case QEvent::ToolTip: {
            auto* he = static_cast<QHelpEvent*>(event);
            // Asked for at the moment of showing, so a changed hint or ShowHint setting counts at
            // once. An empty text takes down a tip still on display.
            const std::string hint = FControl->ActiveHint();
            if (hint.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(he->globalPos(), ToQString(hint), w);
            return true;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Stays false if the handler fails before giving its answer, and the widget then
            // receives the key as usual.
            bool used = false;
            SafeCall([&] {
                // A key event carries no mouse buttons, so the shift state holds keyboard
                // modifiers alone.
                used = FControl->KeyDown(ToVirtualKey(ke->key()),
                                         ToShift(ke->modifiers(), Qt::NoButton));
            });
            return used;
        }
        case QEvent::Resize:
            // A separate mouse widget sends its resizes through the same filter; those say nothing
            // about the control's own size.
            if (watched == FControl->Widget())
                SafeCall([&] { FControl->Resized(); });
            return false;
        default: return false;
        }
    }

private:
    // Translates a point from the widget that got the event to the control's widget. With a mouse
    // widget at (2, 2) inside the control, its point (5, 5) becomes (7, 7). mapTo needs the target
    // to be an ancestor of the source, so a MouseWidget override must return a widget inside the
    // control's own.
    QPoint MapToControl(QWidget* from, QPoint p) const {
        QWidget* target = FControl->Widget();
        if (from && from != target)
            return from->mapTo(target, p);
        return p;
    }
    TControl* FControl;
};

// The surface of a graphic control.
class TPaintWidget : public QWidget {
public:
    explicit TPaintWidget(TGraphicControl* control) : FControl(control) {}

protected:
    // Runs the control's drawing with FPainting set for its duration. An exception must not leave
    // through Qt's paint code, so it is caught and kept until the flag is down again.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FControl->FPainting = true;
        std::exception_ptr error;
        try {
            FControl->PaintWidget(painter);
        } catch (...) {
            error = std::current_exception();
        }
        FControl->FPainting = false;
        if (error) {
            // Reported after the paint, never from inside it.
            ReportErrorLater(error);
        }
    }

private:
    TGraphicControl* FControl;
};

namespace {
// One capture for the whole program, shared by all controls; the destructor clears it so that it
// cannot point at a destroyed control.
TControl* GCapture = nullptr;
}

TControl* TControl::CaptureControl() { return GCapture; }
void TControl::SetCaptureControl(TControl* control) { GCapture = control; }

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// Undoes the links from outside first: the capture, the parent's list, then the widget's filter
// and back pointer. By the time the widget is deleted, events sent during its destruction no
// longer reach this half-destroyed control.
TControl::~TControl() {
    if (GCapture == this)
        GCapture = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
    if (FWidget) {
        QWidget* w = FWidget;
        // Cleared before the delete, so anything that tests FWidget meanwhile finds no widget.
        FWidget = nullptr;
        w->removeEventFilter(FFilter);
        w->setProperty(kControlProperty, QVariant());
        delete w; // deletes the filter too (its parent)
    }
}

QWidget* TControl::CreateWidget() { return new QWidget(); }

// Replaces the widget with a fresh one from CreateWidget, which Widget() fills from the stored
// state. Does nothing if no widget exists yet, since the first one will be built from current
// state anyway.
void TControl::RecreateWidget() {
    if (!FWidget)
        return;
    QWidget* old = FWidget;
    FWidget = nullptr;
    old->removeEventFilter(FFilter);
    old->setProperty(kControlProperty, QVariant());
    // Deferred rather than immediate, so a call made from within one of the old widget's own
    // events can still return into it. Until then it is hidden and detached from the parent.
    old->deleteLater();
    old->hide();
    old->setParent(nullptr);
    Widget();
}

// The widget whose mouse events count as the control's. By default the control's own; a control
// built around an inner widget can return that one to have the filter installed there too.
QWidget* TControl::MouseWidget() { return Widget(); }

// Builds the widget on first use and returns the same one until it is recreated or destroyed.
// FWidget is assigned before the Apply calls because they do nothing without it. Asking for a
// child's widget also builds the widgets of its parents, through FParent->Widget(), but not those
// of its siblings or children.
QWidget* TControl::Widget() {
    if (!FWidget) {
        InstallAccessibility();
        FWidget = CreateWidget();
        // Lets OfWidget find the control again from a bare Qt object.
        FWidget->setProperty(kControlProperty,
                             QVariant::fromValue(reinterpret_cast<quintptr>(this)));
        AdoptWidget(this, FWidget);
        // The control owns the widget: closing a window must not delete it while FWidget still
        // points to it.
        FWidget->setAttribute(Qt::WA_DeleteOnClose, false);
        FFilter = new TControlFilter(this, FWidget);
        FWidget->installEventFilter(FFilter);
        QWidget* mw = MouseWidget();
        if (mw != FWidget)
            mw->installEventFilter(FFilter);
        FWidget->setMouseTracking(true);
        if (FParent)
            FWidget->setParent(FParent->Widget());
        FWidget->setGeometry(FLeft, FTop, std::max(FWidth, 0), std::max(FHeight, 0));
        // Comes after setParent, which hides a widget. Without a parent the widget stays hidden
        // here, since Qt would show it as a window of its own.
        FWidget->setVisible(FVisible && FParent);
        if (FCursor != crDefault)
            FWidget->setCursor(ToQCursor(FCursor));
        ApplyFont();
        ApplyColor();
        ApplyEnabled();
        ApplyAccessibleTexts(this);
    }
    return FWidget;
}

// Returns null for a null object and for one without the property, because a missing property
// reads as zero. An inner widget of a control does not carry the property itself, so the answer
// for it is null too.
TControl* TControl::OfWidget(const QObject* w) {
    if (!w)
        return nullptr;
    return reinterpret_cast<TControl*>(w->property(kControlProperty).value<quintptr>());
}

// Makes the widget, then runs CreateWnd once.
void TControl::HandleNeeded() {
    Widget();
    if (!FWndCreated) {
        // Set before the call, so that a CreateWnd that leads back to HandleNeeded does not run a
        // second time.
        FWndCreated = true;
        CreateWnd();
    }
}

// Moves the control from one parent's list to the other's, takes over the font, colour and hint
// setting it is marked to inherit, then moves the widget and lets the new parent align its
// children. A null parent detaches the control and hides its widget; the same parent again changes
// nothing.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    if (FParent)
        FParent->RemoveControl(this);
    FParent = AParent;
    if (FParent) {
        FParent->InsertControl(this);
        if (FParentFont)
            FontFromParent(FParent->Font());
        if (FParentColor)
            FColor = FParent->Color();
        if (FParentShowHint)
            FShowHint = FParent->ShowHint();
    }
    if (FWidget) {
        // Reparenting hides the widget and may change the font and palette it inherits in Qt, so
        // geometry, visibility, font and colour are all set again after it.
        FWidget->setParent(FParent ? FParent->Widget() : nullptr);
        FWidget->setGeometry(FLeft, FTop, std::max(FWidth, 0), std::max(FHeight, 0));
        FWidget->setVisible(FVisible && FParent);
        ApplyFont();
        ApplyColor();
    }
    if (FParent)
        FParent->AlignControls();
}

// Starts with the control itself, so a form returns itself; null if no form is among the
// ancestors.
TForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c) {
        if (TForm* f = const_cast<TControl*>(c)->AsForm())
            return f;
        c = c->FParent;
    }
    return nullptr;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Sizes below zero are held at zero: nothing draws in a negative area.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    // Compared before the fields are overwritten, and with the clamped sizes: a width of -5 on a
    // control already 0 wide is no change.
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (resized && TraceEnabled() && !Name().empty())
        Trace("bounds " + Name() + " " + std::to_string(FWidth) + " " + std::to_string(FHeight));
    if (FWidget)
        FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    // A new size of an aligned control shifts its siblings. When the parent itself is placing the
    // control, its FAligning flag turns this call into a no-op; a mere move does not realign.
    if (resized && FParent && FAlign != TAlign::alNone)
        FParent->AlignControls();
}

void TControl::SetAlign(TAlign value) {
    if (FAlign == value)
        return;
    FAlign = value;
    if (FParent)
        FParent->AlignControls();
}

void TControl::SetVisible(bool value) {
    if (FVisible == value)
        return;
    FVisible = value;
    // A widget without a parent is left alone, as showing it would open a separate window.
    if (FWidget && FParent)
        FWidget->setVisible(value);
    // Hidden controls take no room in the alignment, so the siblings close or reopen the gap.
    if (FParent)
        FParent->AlignControls();
}

void TControl::SetEnabled(bool value) {
    if (FEnabled == value)
        return;
    FEnabled = value;
    ApplyEnabled();
}

// Passes on the control's own flag. Qt also disables widgets inside a disabled one, but FEnabled
// of the children is untouched; CanFocus therefore checks the ancestors itself.
void TControl::ApplyEnabled() {
    if (FWidget)
        FWidget->setEnabled(FEnabled);
}

// Stores the text without touching the widget.
void TControl::SetCaption(const std::string& value) {
    FCaption = value;
    if (TraceEnabled() && !Name().empty())
        Trace("caption " + Name() + " " + value);
}

void TControl::SetHint(const std::string& value) {
    FHint = value;
    ApplyAccessibleTexts(this);
    if (TraceEnabled() && !Name().empty())
        Trace("hint " + Name() + " " + value);
}

bool TControl::ShowHint() const { return FShowHint; }

// An explicit setting ends following the parent; InheritShowHint, used for values coming from
// above, leaves that flag as it is.
void TControl::SetShowHint(bool value) {
    FParentShowHint = false;
    InheritShowHint(value);
}

// Goes down the tree recursively. A child with its own setting stops the descent, so the controls
// below it keep their values as well.
void TControl::InheritShowHint(bool value) {
    FShowHint = value;
    // Children that take their parent's setting follow it down.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < w->ControlCount(); ++i)
            if (TControl* c = w->Controls(i); c->FParentShowHint)
                c->InheritShowHint(value);
}

std::string TControl::ActiveHint() const { return FShowHint ? FHint : std::string(); }

void TControl::SetCursor(TCursor value) {
    FCursor = value;
    if (FWidget) {
        // Unsetting lets the widget show its parent's cursor, which setting an arrow would not.
        if (value == crDefault)
            FWidget->unsetCursor();
        else
            FWidget->setCursor(ToQCursor(value));
    }
}

// Setting a font ends following the parent's. FontChanged then hands it to the children that still
// follow this control.
void TControl::SetFont(const TFont& value) {
    FFont = value;
    FParentFont = false;
    ApplyFont();
    FontChanged();
}

// Takes the font without clearing FParentFont, so the control keeps following later changes.
void TControl::FontFromParent(const TFont& f) {
    FFont = f;
    ApplyFont();
    FontChanged();
}

// Does nothing without a widget; Widget() calls it again once there is one.
void TControl::ApplyFont() {
    if (!FWidget)
        return;
    FWidget->setFont(ToQFont(FFont));
    // A QFont has no colour, so the font's colour goes into the palette, under the three roles Qt
    // uses for plain text, text in entry fields and text on buttons. Starting from the current
    // palette keeps the background that ApplyColor set.
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::WindowText, ToQColor(FFont.Color));
    pal.setColor(QPalette::Text, ToQColor(FFont.Color));
    pal.setColor(QPalette::ButtonText, ToQColor(FFont.Color));
    FWidget->setPalette(pal);
}

void TControl::SetColor(TColor value) {
    FColor = value;
    FParentColor = false;
    ApplyColor();
}

void TControl::ApplyColor() {
    if (!FWidget)
        return;
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::Window, ToQColor(FColor));
    FWidget->setPalette(pal);
}

// Schedules a repaint through Qt's event loop instead of painting at once, so several calls in a
// row can end in one paint.
void TControl::Invalidate() {
    if (FWidget)
        FWidget->update();
}

bool TControl::Focused() const { return FWidget && FWidget->hasFocus(); }

// One hidden or disabled ancestor is enough to refuse. Otherwise the control's own TabStop
// decides; whether a widget exists is not considered.
bool TControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled)
            return false;
    return FTabStop;
}

// Without a widget the request is dropped, not remembered.
void TControl::SetFocus() {
    if (FWidget)
        FWidget->setFocus(Qt::OtherFocusReason);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

// Reports the key as unused, so the widget handles it itself. An override returns true to keep the
// key from the widget.
bool TControl::KeyDown(int, TShiftState) { return false; }

// Changes a copy of the given font, field by field, so what the design value leaves out keeps its
// present setting.
TFont TControl::ReadFont(const TDesignValue& v, TFont f) {
    if (v.Has("Name"))
        f.Name = v["Name"].AsString();
    if (v.Has("Height"))
        f.Height = v["Height"].AsInt();
    if (v.Has("Color"))
        f.Color = ReadColor(v["Color"]);
    if (v.Has("Style")) {
        // A Style list replaces the old set instead of adding to it: an italic font read with just
        // fsBold ends up bold and no longer italic. Names not listed here are skipped.
        f.Style = 0;
        for (const auto& s : v["Style"].AsList()) {
            const std::string& n = s.AsString();
            if (n == "fsBold") f.Style |= fsBold;
            else if (n == "fsItalic") f.Style |= fsItalic;
            else if (n == "fsUnderline") f.Style |= fsUnderline;
            else if (n == "fsStrikeOut") f.Style |= fsStrikeOut;
        }
    }
    return f;
}

// Accepts a number, taken as the colour value as it stands, or one of the names below in exactly
// this spelling; another name raises EInvalidOperation.
TColor TControl::ReadColor(const TDesignValue& v) {
    if (v.Kind() == TDesignValue::TKind::Int)
        return static_cast<TColor>(v.AsInt());
    static const std::pair<const char*, TColor> names[] = {
        {"clBtnFace", clBtnFace}, {"clWindow", clWindow},     {"clWindowText", clWindowText},
        {"clBlue", clBlue},       {"clPurple", clPurple},     {"clBlack", clBlack},
        {"clWhite", clWhite},     {"clGrayText", clGrayText}, {"clRed", clRed},
        {"clSilver", clSilver},   {"clGray", clGray},         {"clInfoBk", clInfoBk}};
    for (const auto& [n, c] : names)
        if (v.AsString() == n)
            return c;
    throw EInvalidOperation("Unknown colour " + v.AsString());
}

namespace {

// Names must match exactly; an unknown one raises EInvalidOperation, as in ReadAlign, so a mistake
// in a design shows up when it is loaded.
TCursor ReadCursor(const std::string& n) {
    if (n == "crHandPoint") return crHandPoint;
    if (n == "crNo") return crNo;
    if (n == "crHourGlass") return crHourGlass;
    if (n == "crArrow") return crArrow;
    if (n == "crDefault") return crDefault;
    throw EInvalidOperation("Unknown cursor " + n);
}

TAlign ReadAlign(const std::string& n) {
    if (n == "alNone") return TAlign::alNone;
    if (n == "alTop") return TAlign::alTop;
    if (n == "alBottom") return TAlign::alBottom;
    if (n == "alLeft") return TAlign::alLeft;
    if (n == "alRight") return TAlign::alRight;
    if (n == "alClient") return TAlign::alClient;
    throw EInvalidOperation("Unknown alignment " + n);
}
} // namespace

// Goes through the setters, so a property can be applied with or without a widget. Order can
// matter: Color, Font and ShowHint clear the matching follow-the-parent flag, while ParentFont and
// ParentShowHint store the flag alone and do not fetch the parent's present value. A subclass must
// handle its own properties before calling this, since an unknown name raises an error.
void TControl::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Left") SetLeft(Value.AsInt());
    else if (Name == "Top") SetTop(Value.AsInt());
    else if (Name == "Width") SetWidth(Value.AsInt());
    else if (Name == "Height") SetHeight(Value.AsInt());
    else if (Name == "Caption") SetCaption(Value.AsString());
    else if (Name == "Hint") SetHint(Value.AsString());
    else if (Name == "ShowHint") SetShowHint(Value.AsBool());
    else if (Name == "ParentShowHint") FParentShowHint = Value.AsBool();
    else if (Name == "Visible") SetVisible(Value.AsBool());
    else if (Name == "Enabled") SetEnabled(Value.AsBool());
    else if (Name == "Cursor") SetCursor(ReadCursor(Value.AsString()));
    else if (Name == "Align") SetAlign(ReadAlign(Value.AsString()));
    else if (Name == "Color") SetColor(ReadColor(Value));
    else if (Name == "Font") SetFont(ReadFont(Value, FFont));
    else if (Name == "ParentFont") FParentFont = Value.AsBool();
    else if (Name == "TabOrder") SetTabOrder(Value.AsInt());
    else if (Name == "TabStop") SetTabStop(Value.AsBool());
    else throw EInvalidOperation("Unknown property " + Name + " of " + this->Name());
}

// A handler is taken if both the name and the kind of function fit; everything else, including a
// known name with the wrong kind, goes to TComponent.
void TControl::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnClick" && Handler.Notify) {
        OnClick = Handler.Notify;
    } else if (Name == "OnDblClick" && Handler.Notify) {
        OnDblClick = Handler.Notify;
    } else if ((Name == "OnMouseDown" || Name == "OnMouseUp") && Handler.Mouse) {
        // The design handler takes the button as an int, so it is wrapped in a function with the
        // event's signature. The copy keeps it valid after Handler is gone.
        auto h = Handler.Mouse;
        TMouseEvent e = [h](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            h(s, static_cast<int>(b), sh, x, y);
        };
        (Name == "OnMouseDown" ? OnMouseDown : OnMouseUp) = e;
    } else {
        TComponent::SetDesignEvent(Name, Handler);
    }
}

// --- TWinControl ---

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) { FTabStop = true; }

// Runs before TControl's destructor deletes the widget. Qt deletes child widgets with their
// parent, so each child's widget is detached first; otherwise the child's FWidget would point to
// freed memory.
TWinControl::~TWinControl() {
    // Children that outlive their parent (owned elsewhere) lose it first.
    for (TControl* c : std::vector<TControl*>(FControls)) {
        c->FParent = nullptr;
        if (c->FWidget)
            c->FWidget->setParent(nullptr);
    }
    FControls.clear();
}

void TWinControl::InsertControl(TControl* c) { FControls.push_back(c); }

// Removing a control that is not in the list does nothing.
void TWinControl::RemoveControl(TControl* c) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), c), FControls.end());
}

// The parent's widget and CreateWnd come before the children's. The loop runs over a copy because
// a child's CreateWnd may add or remove controls.
void TWinControl::HandleNeeded() {
    TControl::HandleNeeded();
    for (TControl* c : std::vector<TControl*>(FControls))
        c->HandleNeeded();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Worked out beforehand, because the inherited call overwrites FWidth and FHeight. A pure move
    // leaves the children alone, as their positions are relative to this control.
    const bool resized = std::max(AWidth, 0) != FWidth || std::max(AHeight, 0) != FHeight;
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        AlignControls();
}

// FontFromParent calls FontChanged on the child in turn, so the font travels down through nested
// containers until it meets a control with its own font.
void TWinControl::FontChanged() {
    for (TControl* c : FControls)
        if (c->FParentFont)
            c->FontFromParent(FFont);
}

// Hands out the client area from the edges inwards: top, bottom, left, right, and what is left to
// alClient. In a 100 x 80 area at (0, 0), an alTop control 20 high gets (0, 0, 100, 20), an alLeft
// one 30 wide gets (30 x 60) at (0, 20), and alClient gets 70 x 60 at (30, 20). Controls of the
// same alignment stack in list order.
void TWinControl::AlignControls() {
    if (FAligning)
        return;
    // Placing a child calls its SetBounds, which asks this parent to align again; the flag cuts
    // that recursion short.
    FAligning = true;
    const TPoint o = ClientOrigin();
    int left = o.X, top = o.Y, right = o.X + ClientWidth(), bottom = o.Y + ClientHeight();
    auto place = [&](TAlign a) {
        for (TControl* c : FControls) {
            if (c->FAlign != a || !c->FVisible)
                continue;
            switch (a) {
            case TAlign::alTop:
                c->SetBounds(left, top, right - left, c->FHeight);
                // Read after SetBounds, so a control that settles on another height than asked for
                // still takes up its actual space.
                top += c->FHeight;
                break;
            case TAlign::alBottom:
                c->SetBounds(left, bottom - c->FHeight, right - left, c->FHeight);
                bottom -= c->FHeight;
                break;
            case TAlign::alLeft:
                c->SetBounds(left, top, c->FWidth, bottom - top);
                left += c->FWidth;
                break;
            case TAlign::alRight:
                c->SetBounds(right - c->FWidth, top, c->FWidth, bottom - top);
                right -= c->FWidth;
                break;
            // Space that has run out gives a negative size here, which SetBounds holds at zero.
            // Several alClient controls all get the same rectangle, since none of them reduces it.
            case TAlign::alClient: c->SetBounds(left, top, right - left, bottom - top); break;
            case TAlign::alNone: break;
            }
        }
    };
    place(TAlign::alTop);
    place(TAlign::alBottom);
    place(TAlign::alLeft);
    place(TAlign::alRight);
    place(TAlign::alClient);
    FAligning = false;
}

// Each container comes directly before its contents: a panel at 0 holding A and B, followed by an
// edit at 1, gives panel, A, B, edit. Controls that cannot take the focus are included, so callers
// have to test CanFocus.
std::vector<TControl*> TWinControl::TabOrderList() const {
    std::vector<TControl*> order;
    for (TControl* c : TabList()) {
        order.push_back(c);
        if (auto* wc = dynamic_cast<const TWinControl*>(c)) {
            const std::vector<TControl*> inner = wc->TabOrderList();
            order.insert(order.end(), inner.begin(), inner.end());
        }
    }
    return order;
}

// Searches depth first in list order and returns the first match, or null. A container is tested
// before its contents; the control the search starts from is not tested.
TControl* TWinControl::FindNested(const std::function<bool(TControl*)>& Match) const {
    for (TControl* c : FControls) {
        if (Match(c))
            return c;
        if (auto* wc = dynamic_cast<const TWinControl*>(c))
            if (TControl* inner = wc->FindNested(Match))
                return inner;
    }
    return nullptr;
}

// A negative tab order leaves the control out, and from TabOrderList its nested controls with it.
std::vector<TControl*> TWinControl::TabList() const {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
        if (c->FTabOrder >= 0)
            list.push_back(c);
    // Stable, so controls sharing a tab order keep the order in which they were inserted.
    std::stable_sort(list.begin(), list.end(),
                     [](TControl* a, TControl* b) { return a->FTabOrder < b->FTabOrder; });
    return list;
}

// --- TGraphicControl ---

QWidget* TGraphicControl::CreateWidget() {
    auto* w = new TPaintWidget(this);
    // Leaves the background to Qt, which fills it before paintEvent runs, so PaintWidget starts on
    // a cleared surface.
    w->setAttribute(Qt::WA_NoSystemBackground, false);
    return w;
}

// Draws nothing by default. An override gets a painter already open on the widget; an exception
// from it is reported after the paint.
void TGraphicControl::PaintWidget(QPainter&) {}
