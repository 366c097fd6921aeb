// SPDX-License-Identifier: MIT
#include "platform/controls/ComCtrls.h"

#include "platform/controls/CrispIcon.h"
#include "platform/controls/ImgList.h"
#include "platform/forms/Forms.h"
#include "platform/forms/QtBridge.h"
#include "platform/rtl/SysUtils.h"

#include <QIcon>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

// The toolbar's surface: its colour and the edge line along its top.
class TToolBarWidget : public QWidget {
public:
    explicit TToolBarWidget(TToolBar* bar) : FBar(bar) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        // The two edge lines take pixel rows 0 and 1, which ArrangeItems leaves free by starting
        // the items at y = 2.
        if (FBar->FEdgeTop) {
            p.setPen(palette().dark().color());
            p.drawLine(0, 0, width(), 0);
            p.setPen(palette().light().color());
            p.drawLine(0, 1, width(), 1);
        }
    }

private:
    // Not owned. It is read at each paint, so a changed FEdgeTop shows at the next repaint.
    TToolBar* FBar;
};

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    FHeight = 29;
    FAlign = TAlign::alTop;
    FTabStop = false;
}

QWidget* TToolBar::CreateWidget() {
    auto* w = new TToolBarWidget(this);
    w->setAutoFillBackground(true);
    return w;
}

void TToolBar::CreateWnd() {
    // The image list may come after the toolbar in the design: glyphs are set now.
    for (TControl* c : FControls)
        if (auto* b = dynamic_cast<TToolButton*>(c))
            b->ApplyGlyph();
    ArrangeItems();
}

TImageList* TToolBar::Images() const {
    // The list is looked up by name on each call and not kept, so it may be created after the
    // toolbar. The result is null without a name or a form, or when the component found is of
    // another type.
    if (FImagesName.empty())
        return nullptr;
    TForm* form = ParentForm();
    return form ? dynamic_cast<TImageList*>(form->FindComponent(FImagesName)) : nullptr;
}

void TToolBar::ArrangeItems() {
    // Items keep their order; each row starts at the left edge, 2 pixels below the row's top.
    int x = 0, y = 2;
    for (TControl* c : FControls) {
        // Hidden items take no room; those after them close the gap.
        if (!c->Visible())
            continue;
        const int w = c->Width();
        // In a bar 60 wide, three 23-pixel buttons go to x = 0 and 23, and the third would end at
        // 46 + 23 = 69, so it moves to x = 0, y = 2 + 22 = 24. The test x > 0 keeps an item wider
        // than the bar from leaving an empty row before it.
        if (FWrapable && x > 0 && x + w > ClientWidth()) {
            x = 0;
            y += FButtonHeight;
        }
        const bool isButton = dynamic_cast<TToolButton*>(c) != nullptr;
        // Separators are TToolButtons too and get the row height; other controls keep their own.
        c->SetBounds(x, y, w, isButton ? FButtonHeight : c->Height());
        x += w;
    }
}

void TToolBar::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    // Values are only stored here, without arranging the items again. SetParent copies ButtonWidth
    // into each button, so it has to be set before the buttons are added.
    if (Name == "ButtonWidth") FButtonWidth = Value.AsInt();
    else if (Name == "ButtonHeight") FButtonHeight = Value.AsInt();
    else if (Name == "BorderWidth") FBorderWidth = Value.AsInt();
    else if (Name == "Flat") FFlat = Value.AsBool();
    else if (Name == "Wrapable") FWrapable = Value.AsBool();
    else if (Name == "ShowCaptions") { /* captions are never shown here */ }
    else if (Name == "Images") FImagesName = Value.AsString();
    else if (Name == "EdgeBorders") {
        // The list replaces the earlier edges, so one without ebTop turns the line off; other edge
        // names have no effect.
        FEdgeTop = false;
        for (const auto& e : Value.AsList())
            if (e.AsString() == "ebTop")
                FEdgeTop = true;
    } else TWinControl::SetDesignProperty(Name, Value);
}

// --- TToolButton ---

TToolButton::TToolButton(TComponent* AOwner) : TControl(AOwner) {
    FWidth = 23;
    FHeight = 22;
    FParentShowHint = false;
}

QWidget* TToolButton::CreateWidget() {
    // A separator is a blank widget, so the casts to QToolButton in SetDown and ApplyGlyph give
    // null and skip it.
    if (FStyle == TToolButtonStyle::tbsSeparator)
        return new QWidget();
    auto* b = new QToolButton();
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // This must come before setChecked, which Qt ignores on a button that is not checkable. FDown
    // carries the state over when the widget is made again.
    b->setCheckable(FStyle == TToolButtonStyle::tbsCheck);
    b->setChecked(FDown);
    QObject::connect(b, &QToolButton::clicked, b, [this, b] {
        // Qt has already toggled the button when clicked arrives; FDown is updated before Click so
        // that its handlers see the new state. setChecked does not emit clicked, so SetDown does
        // not run Click.
        if (FStyle == TToolButtonStyle::tbsCheck)
            FDown = b->isChecked();
        SafeCall([this] { Click(); });
    });
    return b;
}

void TToolButton::SetParent(TWinControl* AParent) {
    TControl::SetParent(AParent);
    if (auto* bar = dynamic_cast<TToolBar*>(AParent)) {
        // Buttons take the bar's common size, while a separator keeps its own width as the gap.
        if (FStyle != TToolButtonStyle::tbsSeparator)
            SetBounds(FLeft, FTop, bar->ButtonWidth(), bar->ButtonHeight());
        bar->ArrangeItems();
    }
}

void TToolButton::SetStyle(TToolButtonStyle value) {
    if (value == FStyle)
        return;
    // Stored before the widget is made again, because CreateWidget picks the widget's class and
    // checkability from FStyle.
    FStyle = value;
    RecreateWidget();
}

void TToolButton::SetDown(bool value) {
    FDown = value;
    // While there is no button widget the state just waits in FDown for CreateWidget.
    if (auto* b = dynamic_cast<QToolButton*>(FWidget))
        b->setChecked(value);
}

void TToolButton::SetImageIndex(int value) {
    FImageIndex = value;
    ApplyGlyph();
}

void TToolButton::ApplyGlyph() {
    auto* b = dynamic_cast<QToolButton*>(Widget());
    if (!b)
        return;
    auto* bar = dynamic_cast<TToolBar*>(FParent);
    TImageList* images = bar ? bar->Images() : nullptr;
    // An index below zero, the default, means no glyph. The icon is cleared too, so that an
    // earlier one does not stay.
    if (!images || FImageIndex < 0) {
        b->setIcon(QIcon());
        return;
    }
    // A disabled button is greyed by the toolbar from the glyph itself.
    b->setIcon(CrispIcon(images->Glyph(FImageIndex).toImage()));
    // Matching the list's image size lets the glyph show unscaled instead of at the style's
    // default icon size.
    b->setIconSize(QSize(images->Width(), images->Height()));
}

void TToolButton::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Style") {
        const std::string& s = Value.AsString();
        // Any other style name gives a plain push button.
        SetStyle(s == "tbsCheck"       ? TToolButtonStyle::tbsCheck
                 : s == "tbsSeparator" ? TToolButtonStyle::tbsSeparator
                                       : TToolButtonStyle::tbsButton);
    } else if (Name == "Down") {
        SetDown(Value.AsBool());
    } else if (Name == "ImageIndex") {
        SetImageIndex(Value.AsInt());
    } else {
        // The base class takes the new width first; then the bar moves the items that follow.
        // Before the button has a toolbar as parent, this is left to SetParent.
        TControl::SetDesignProperty(Name, Value);
        if (Name == "Width")
            if (auto* bar = dynamic_cast<TToolBar*>(FParent))
                bar->ArrangeItems();
    }
}
