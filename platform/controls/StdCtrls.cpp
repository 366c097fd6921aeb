// SPDX-License-Identifier: MIT
#include "platform/controls/StdCtrls.h"

#include "platform/controls/CrispIcon.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Forms.h"
#include "platform/forms/QtBridge.h"
#include "platform/rtl/SysUtils.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <qdrawutil.h>

namespace {
// Implements the label, the buttons, the edit box, the memo and the panel. A label paints itself
// from its fields; the others create a Qt widget in CreateWidget, and their setters store a value
// in a field before passing it to that widget. SetDesignProperty feeds design values into the same
// setters and fields and hands unknown names to the base class. ApplyGlyph and Refill rebuild the
// picture button and the memo from all their fields at once, so related properties need no fixed
// order.
TBevelCut ReadBevel(const std::string& v) {
    if (v == "bvLowered") return TBevelCut::bvLowered;
    if (v == "bvRaised") return TBevelCut::bvRaised;
    // Any other word, not just "bvNone", ends here as no bevel.
    return TBevelCut::bvNone;
}

// The pictures that come with the OK and Close kinds, drawn here on an 18 x 18 pixel square
// (at the screen's own resolution): a green check mark and a door with an arrow.
void DrawKindGlyph(TBitBtnKind kind, QPainter& p) {
    if (kind == TBitBtnKind::bkOK) {
        p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygon({QPoint(3, 9), QPoint(7, 14), QPoint(15, 4)}));
    } else if (kind == TBitBtnKind::bkClose) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(128, 128, 0));
        p.drawRect(2, 2, 9, 14);
        p.setBrush(Qt::black);
        p.drawEllipse(QPoint(9, 9), 1, 1);
        p.setPen(QPen(QColor(0, 0, 160), 2));
        // The shaft runs from x 11 to the tip at (16, 9); the next two strokes start 3 pixels
        // above and below it at x 14 and meet at the tip to form the head.
        p.drawLine(11, 9, 16, 9);
        p.drawLine(14, 6, 16, 9);
        p.drawLine(14, 12, 16, 9);
    }
}
} // namespace

// --- TLabel ---

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65;
    FHeight = 17;
}

void TLabel::SetCaption(const std::string& value) {
    // The caption has to be stored first, since AdjustBounds measures FCaption.
    TControl::SetCaption(value);
    AdjustBounds();
    Invalidate();
    NotifyLabelText(this);
}

TControl* TLabel::FocusControl() const {
    if (FFocusControl.empty())
        return nullptr;
    // Looked up by name on each call, so a design may list the label before the control it names.
    // Without a form, or when the name belongs to a component that is not a TControl, the result
    // is nullptr.
    const TForm* form = ParentForm();
    return form ? dynamic_cast<TControl*>(form->FindComponent(FFocusControl)) : nullptr;
}

void TLabel::CreateWnd() {
    // The control the label names takes its text as its name.
    NotifyLabelText(this);
}

void TLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    // Wrapped text keeps its given size, because the width decides where the lines break.
    if (!FAutoSize || FWordWrap)
        return;
    const QFontMetrics fm(ToQFont(FFont));
    const QString text = AcceleratorText(FCaption);
    const int w = fm.horizontalAdvance(text.isEmpty() ? QString(" ") : text);
    // An empty caption keeps the present width but still takes the font's height: a new label
    // stays 65 wide while its height follows the font.
    SetBounds(FLeft, FTop, text.isEmpty() ? FWidth : w, fm.height());
}

void TLabel::PaintWidget(QPainter& p) {
    if (!FTransparent)
        p.fillRect(0, 0, FWidth, FHeight, ToQColor(FColor));
    p.setFont(ToQFont(FFont));
    p.setPen(ToQColor(FEnabled ? FFont.Color : clGrayText));
    const int flags =
        static_cast<int>(Qt::AlignLeft | Qt::AlignTop | (FWordWrap ? Qt::TextWordWrap : 0));
    p.drawText(QRect(0, 0, FWidth, FHeight), flags, AcceleratorText(FCaption));
}

void TLabel::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "AutoSize") SetAutoSize(Value.AsBool());
    else if (Name == "WordWrap") { FWordWrap = Value.AsBool(); AdjustBounds(); }
    else if (Name == "Transparent") FTransparent = Value.AsBool();
    else if (Name == "FocusControl") FFocusControl = Value.AsString();
    else {
        TGraphicControl::SetDesignProperty(Name, Value);
        // A designed size may come after the caption; the text still decides.
        if (Name == "Width" || Name == "Height")
            AdjustBounds();
    }
}

// --- TButton ---

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
}

QWidget* TButton::CreateWidget() {
    auto* b = new QPushButton();
    b->setText(ToQString(FCaption));
    // Qt would otherwise let a focused button in a dialog act as the default one; here FDefault
    // alone marks the default button.
    b->setAutoDefault(false);
    // Passing the button as context ends the connection together with the widget. Click runs
    // inside SafeCall because exceptions must not travel through Qt's signal code.
    QObject::connect(b, &QPushButton::clicked, b, [this] { SafeCall([this] { Click(); }); });
    return b;
}

void TButton::SetCaption(const std::string& value) {
    TControl::SetCaption(value);
    // The cast relies on CreateWidget returning a QPushButton, so a subclass that overrides it
    // must return one too.
    static_cast<QPushButton*>(Widget())->setText(ToQString(value));
}

void TButton::Click() {
    // Runs before FModalResult is read, so a click handler can still change or clear the result
    // that the form receives.
    TControl::Click();
    if (FModalResult != mrNone)
        if (TForm* f = ParentForm())
            f->SetModalResult(FModalResult);
}

void TButton::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Default") SetDefault(Value.AsBool());
    else if (Name == "ModalResult") SetModalResult(Value.AsInt());
    else TWinControl::SetDesignProperty(Name, Value);
}

// --- TBitBtn ---

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind value) {
    FKind = value;
    // A kind overwrites the caption set before it, so a caption meant to differ must be set
    // afterwards. The custom kind leaves caption, result and default flag alone.
    if (value == TBitBtnKind::bkOK) {
        SetCaption("OK");
        FModalResult = mrOk;
        FDefault = true;
    } else if (value == TBitBtnKind::bkClose) {
        // No modal result is set for this kind; Click closes the form itself.
        SetCaption("&Close");
    }
    ApplyGlyph();
}

void TBitBtn::SetGlyph(const std::string& resource, int numGlyphs) {
    FGlyph = resource;
    // At least 1, because ApplyGlyph divides the picture's width by it.
    FNumGlyphs = numGlyphs < 1 ? 1 : numGlyphs;
    ApplyGlyph();
}

void TBitBtn::ApplyGlyph() {
    auto* b = static_cast<QPushButton*>(Widget());
    // Stays empty for a custom button without a glyph, and setting it at the end then removes any
    // earlier picture. A named glyph wins over the picture of the kind.
    QIcon icon;
    if (!FGlyph.empty()) {
        const QImage all(QString::fromStdString(FGlyph));
        if (all.isNull())
            throw EInvalidGraphic("Picture " + FGlyph + " not found");
        // A picture 36 wide with two glyphs gives w = 18: the normal one is cut at x 0 and the
        // greyed one at x 18. With a count of 3 or more the later cells are not used.
        const int w = all.width() / FNumGlyphs;
        icon = CrispIcon(all.copy(0, 0, w, all.height()),
                         FNumGlyphs >= 2 ? all.copy(w, 0, w, all.height()) : QImage());
        b->setIconSize(QSize(w, all.height()));
    } else if (FKind != TBitBtnKind::bkCustom) {
        // A local copy lets the lambda capture the kind by value, so drawing does not need the
        // button to be alive.
        const TBitBtnKind kind = FKind;
        icon = DrawnIcon(QSize(18, 18), [kind](QPainter& p) { DrawKindGlyph(kind, p); });
        b->setIconSize(QSize(18, 18));
    }
    b->setIcon(icon);
}

void TBitBtn::Click() {
    // The click handler and the modal result come first; the form is closed only after them.
    TButton::Click();
    // The close kind closes the window that holds it.
    if (FKind == TBitBtnKind::bkClose)
        if (TForm* f = ParentForm())
            f->Close();
}

void TBitBtn::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Kind") {
        const std::string& k = Value.AsString();
        SetKind(k == "bkOK" ? TBitBtnKind::bkOK
                : k == "bkClose" ? TBitBtnKind::bkClose
                                 : TBitBtnKind::bkCustom);
    } else if (Name == "Glyph") {
        // Uses the count known so far. If NumGlyphs is read later, the branch below applies the
        // glyph again with the new count.
        SetGlyph(":/" + Value.AsString(), FNumGlyphs);
    } else if (Name == "NumGlyphs") {
        FNumGlyphs = Value.AsInt();
        if (!FGlyph.empty())
            ApplyGlyph();
    } else {
        TButton::SetDesignProperty(Name, Value);
    }
}

// --- TEdit ---

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = 21;
    FColor = clWindow;
    // Switched off together with setting clWindow, so that the box keeps its own colour and not
    // its parent's.
    FParentColor = false;
}

QWidget* TEdit::CreateWidget() {
    auto* e = new QLineEdit();
    e->setText(ToQString(FText));
    // textEdited fires for the user's typing but not for setText, which is why SetText stores
    // FText itself.
    QObject::connect(e, &QLineEdit::textEdited, e, [this, e] { FText = e->text().toStdString(); });
    return e;
}

std::string TEdit::Text() const { return FText; }

void TEdit::SetText(const std::string& value) {
    // Stored before Widget() is called, because CreateWidget fills a new line edit from FText.
    FText = value;
    static_cast<QLineEdit*>(Widget())->setText(ToQString(value));
}

void TEdit::SelectAll() { static_cast<QLineEdit*>(Widget())->selectAll(); }

std::string TEdit::SelText() const {
    // Tests FWidget instead of calling Widget(), so without a widget the selection is simply
    // empty.
    return FWidget ? static_cast<QLineEdit*>(FWidget)->selectedText().toStdString() : "";
}

void TEdit::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Text") SetText(Value.AsString());
    else TWinControl::SetDesignProperty(Name, Value);
}

// --- TMemo ---

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 185;
    FHeight = 89;
    FColor = clWindow;
    FParentColor = false;
}

QWidget* TMemo::CreateWidget() {
    auto* m = new QPlainTextEdit();
    // Tab moves on to the next control instead of typing a tab character.
    m->setTabChangesFocus(true);
    return m;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
    FLines = lines;
    Refill();
}

void TMemo::Refill() {
    auto* m = static_cast<QPlainTextEdit*>(Widget());
    QStringList l;
    for (const auto& s : FLines)
        l << ToQString(s);
    // Lines are joined without a final break: "a" and "b" become one text with a single newline
    // between them. Replacing the text also resets the cursor and the undo history.
    m->setPlainText(l.join('\n'));
    // Has to come before the interaction flags below, since setReadOnly sets those flags itself
    // and would drop keyboard selection.
    m->setReadOnly(FReadOnly);
    m->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(FVerticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAsNeeded);
    // Read-only still lets the user select and move through the text with the keyboard.
    if (FReadOnly)
        m->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
}

bool TMemo::KeyDown(int Key, TShiftState) {
    // Enter belongs to the memo, never to the form's default button.
    return Key == VK_RETURN;
}

int TMemo::VisibleLineCount() const {
    const QFontMetrics fm(ToQFont(FFont));
    // Whole lines only: a height of 89 with a line spacing of 16 gives 5. A spacing of zero gives
    // 0 instead of a division by zero.
    return fm.lineSpacing() > 0 ? FHeight / fm.lineSpacing() : 0;
}

void TMemo::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "Lines") {
        std::vector<std::string> lines;
        for (const auto& v : Value.AsList())
            lines.push_back(v.AsString());
        SetLines(lines);
    } else if (Name == "ReadOnly") {
        FReadOnly = Value.AsBool();
        Refill();
    } else if (Name == "WordWrap") {
        FWordWrap = Value.AsBool();
        Refill();
    } else if (Name == "ScrollBars") {
        FVerticalScrollBar = Value.AsString() == "ssVertical" || Value.AsString() == "ssBoth";
        Refill();
    } else {
        TWinControl::SetDesignProperty(Name, Value);
    }
}

// --- TPanel ---

class TPanelWidget : public QWidget {
public:
    explicit TPanelWidget(TPanel* panel) : FPanel(panel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QRect r = rect();
        // Each bevel drawn shrinks r by a pixel on every side, so the inner one lands inside the
        // outer one: on a 185 x 41 panel the second ring is 183 x 39. With bvNone r is unchanged,
        // so an inner bevel alone sits at the edge.
        auto bevel = [&](TBevelCut cut) {
            if (cut == TBevelCut::bvNone)
                return;
            qDrawShadeRect(&p, r, palette(), cut == TBevelCut::bvLowered, 1);
            r.adjust(1, 1, -1, -1);
        };
        bevel(FPanel->FBevelOuter);
        bevel(FPanel->FBevelInner);
    }

private:
    // Not owned; read at each paint, so the panel must outlive its painting.
    TPanel* FPanel;
};

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
    FTabStop = false;
}

QWidget* TPanel::CreateWidget() {
    auto* w = new TPanelWidget(this);
    w->setAutoFillBackground(true);
    return w;
}

void TPanel::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "BevelInner") {
        FBevelInner = ReadBevel(Value.AsString());
        // The bevels are read only while painting, so a change shows after a repaint.
        Invalidate();
    } else if (Name == "BevelOuter") {
        FBevelOuter = ReadBevel(Value.AsString());
        Invalidate();
    } else {
        TWinControl::SetDesignProperty(Name, Value);
    }
}
