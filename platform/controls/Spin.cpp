// SPDX-License-Identifier: MIT
#include "platform/controls/Spin.h"

#include "platform/forms/QtBridge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <qdrawutil.h>

namespace {

constexpr int kGlyphWidth = 9;  // pixels
constexpr int kGlyphHeight = 6; // pixels

// An arrow picture: a 5-row triangle in a 9 x 6 picture, its blank row on the side of the tip.
void DrawArrowGlyph(QPainter& p, int left, int top, bool up, const QColor& color) {
    for (int y = 0; y < kGlyphHeight; ++y) {
        const int half = up ? y - 1 : 4 - y; // half-width of the row; < 0 for the blank row
        if (half < 0)
            continue;
        p.fillRect(left + 4 - half, top + y, 2 * half + 1, 1, color);
    }
}

// The spin button's surface; it takes the mouse so that nothing reaches the form behind it.
class TSpinWidget : public QWidget {
public:
    explicit TSpinWidget(TSpinButton* spin) : FSpin(spin) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        FSpin->PaintArrows(p);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    // A press is over when its window hides (Enter can close the dialog while an arrow is
    // held) or the control is disabled: the release will never come here.
    void hideEvent(QHideEvent*) override { FSpin->CancelMode(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::EnabledChange && !isEnabled())
            FSpin->CancelMode();
        QWidget::changeEvent(e);
    }

private:
    TSpinButton* FSpin;
};

} // namespace

TSpinButton::TSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 20;
    FHeight = 18;
    FTabStop = false;
    FRepeat = std::make_unique<TTimer>(nullptr);
    FRepeat->SetEnabled(false);
    FRepeat->OnTimer = [this](TObject*) { RepeatTick(); };
}

TSpinButton::~TSpinButton() = default;

QWidget* TSpinButton::CreateWidget() { return new TSpinWidget(this); }

TRect TSpinButton::UpRect() const { return Rect(0, 0, FWidth, FHeight / 2 + 1); }

TRect TSpinButton::DownRect() const { return Rect(0, FHeight / 2, FWidth, FHeight); }

TSpinArrow TSpinButton::ArrowAt(int X, int Y) const {
    if (X < 0 || X >= FWidth || Y < 0 || Y >= FHeight)
        return TSpinArrow::None;
    return Y < FHeight / 2 ? TSpinArrow::Up : TSpinArrow::Down;
}

void TSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    // A new press starts afresh, also when the release of an earlier one never came.
    const TSpinArrow arrow = ArrowAt(X, Y);
    if (arrow == TSpinArrow::None)
        return;
    EndPress();
    FPressed = arrow;
    FOver = true;
    SetCaptureControl(this);
    FRepeat->SetInterval(FirstRepeatMs);
    FRepeat->SetEnabled(true);
    Invalidate();
}

void TSpinButton::MouseMove(TShiftState Shift, int X, int Y) {
    TWinControl::MouseMove(Shift, X, Y);
    if (FPressed != TSpinArrow::None)
        SetOver(ArrowAt(X, Y) == FPressed);
}

void TSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == TMouseButton::mbLeft && FPressed != TSpinArrow::None) {
        const TSpinArrow arrow = FPressed;
        const bool over = ArrowAt(X, Y) == arrow;
        // The press is over before the step runs, so an error in it finds nothing to stop.
        EndPress();
        if (over)
            Step(arrow);
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TSpinButton::CancelMode() {
    if (FPressed != TSpinArrow::None)
        EndPress();
}

void TSpinButton::RepeatTick() {
    if (FPressed == TSpinArrow::None) {
        FRepeat->SetEnabled(false);
        return;
    }
    // After the first repeat the beat is 100 ms, kept while the pointer is off.
    FRepeat->SetInterval(RepeatMs);
    if (FOver)
        Step(FPressed);
}

void TSpinButton::Step(TSpinArrow Arrow) {
    // A copy: the handler may replace the event it runs from.
    const TNotifyEvent handler = Arrow == TSpinArrow::Up ? OnUpClick : OnDownClick;
    if (handler)
        handler(this);
}

void TSpinButton::SetOver(bool value) {
    if (FOver == value)
        return;
    FOver = value;
    Invalidate();
}

void TSpinButton::EndPress() {
    FRepeat->SetEnabled(false);
    FPressed = TSpinArrow::None;
    FOver = false;
    if (CaptureControl() == this)
        SetCaptureControl(nullptr);
    Invalidate();
}

void TSpinButton::PaintArrows(QPainter& p) {
    const QPalette& pal = FWidget->palette();
    const QColor glyph = FEnabled ? QColor(Qt::black) : ToQColor(clGrayText);
    // The up arrow first: the down arrow's top edge covers the shared row.
    for (TSpinArrow arrow : {TSpinArrow::Up, TSpinArrow::Down}) {
        const TRect r = arrow == TSpinArrow::Up ? UpRect() : DownRect();
        const bool down = ShownDown() == arrow;
        const QRect q(r.Left, r.Top, r.Width(), r.Height());
        qDrawWinButton(&p, q, pal, down, &pal.button());
        const int shift = down ? 1 : 0;
        DrawArrowGlyph(p, q.left() + (q.width() - kGlyphWidth) / 2 + shift,
                       q.top() + (q.height() - kGlyphHeight) / 2 + shift,
                       arrow == TSpinArrow::Up, glyph);
    }
}

void TSpinButton::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnUpClick")
        OnUpClick = Handler.Notify;
    else if (Name == "OnDownClick")
        OnDownClick = Handler.Notify;
    else
        TWinControl::SetDesignEvent(Name, Handler);
}
