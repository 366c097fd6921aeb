// SPDX-License-Identifier: MIT
#include "platform/filectrl/CustomList.h"

#include "platform/filectrl/FilePictures.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/QtBridge.h"
#include "platform/os/Collation.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int Border = 2; // pixels of the sunken edge
} // namespace

// The list's surface: a sunken edge, the entries and a vertical scroll bar when they do not
// all fit. Presses on the scroll bar stay with it and never reach the control's mouse events.
class TListBoxWidget : public QWidget {
  public:
    explicit TListBoxWidget(TCustomListBox* list) : FList(list), FScroll(new QScrollBar(this)) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        FScroll->setOrientation(Qt::Vertical);
        FScroll->hide();
        QObject::connect(FScroll, &QScrollBar::valueChanged, this,
                         [this](int v) { FList->SetTopIndex(v); });
    }

    int ScrollWidth() const { return FScroll->isVisible() ? FScroll->width() : 0; }
    QScrollBar* Scroll() const { return FScroll; }

    // Shows the scroll bar when the entries do not fit, and keeps its range in step.
    void UpdateScroll() {
        const int count = FList->Items()->Count();
        const int visible = std::max(FList->VisibleCount(), 1);
        const bool needed = count > visible;
        const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        FScroll->setGeometry(width() - Border - w, Border, w, std::max(height() - 2 * Border, 0));
        FScroll->setVisible(needed);
        const QSignalBlocker block(FScroll);
        FScroll->setRange(0, needed ? count - visible : 0);
        FScroll->setPageStep(visible);
        FScroll->setValue(FList->TopIndex());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        FList->PaintList(p);
    }
    void resizeEvent(QResizeEvent*) override {
        UpdateScroll();
        FList->SetTopIndex(FList->TopIndex());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            FList->SelectAt(e->position().toPoint().x(), e->position().toPoint().y());
    }
    // The first press of a double-click already selected; the open that follows must keep
    // whatever selection it makes.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent* e) override {
        const int steps = e->angleDelta().y() / 40; // three entries a notch
        FList->SetTopIndex(FList->TopIndex() - steps);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (FList->MoveSelection(e->key()))
            return;
        // A typed character finds an entry, as long as no command key is held.
        const QList<uint> typed = e->text().toUcs4();
        const bool command = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                Qt::MetaModifier)) != Qt::NoModifier;
        if (!command && typed.size() == 1 && typed[0] > 0x20 && typed[0] != 0x7F) {
            FList->SelectByLetter(typed[0]);
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent*) override {
        update();
        // After the list's own focus event, which Qt sends once this returns: the focus then
        // moves on to the entry.
        QMetaObject::invokeMethod(this, [this] { NotifyListFocus(FList); }, Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent*) override { update(); }

  private:
    TCustomListBox* FList;
    QScrollBar* FScroll;
};

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = 97;
    FColor = clWindow;
    FParentColor = false;
}

QWidget* TCustomListBox::CreateWidget() {
    return new TListBoxWidget(this);
}

void TCustomListBox::SetItemIndex(int value) {
    if (value < -1 || value >= FItems.Count())
        value = -1;
    const int old = FItemIndex;
    FItemIndex = value;
    if (value >= 0)
        ScrollIntoView(value);
    Invalidate();
    NotifyListSelection(this, old);
}

void TCustomListBox::SetItemHeight(int value) {
    FItemHeight = std::max(value, 1);
    ItemsChanged();
}

int TCustomListBox::VisibleCount() const {
    return std::max(FHeight - 2 * Border, 0) / FItemHeight;
}

void TCustomListBox::SetTopIndex(int value) {
    const int last = std::max(FItems.Count() - std::max(VisibleCount(), 1), 0);
    value = std::clamp(value, 0, last);
    if (value == FTopIndex)
        return;
    FTopIndex = value;
    if (FWidget)
        static_cast<TListBoxWidget*>(FWidget)->UpdateScroll();
    Invalidate();
}

void TCustomListBox::ScrollIntoView(int index) {
    const int visible = std::max(VisibleCount(), 1);
    if (index < FTopIndex)
        SetTopIndex(index);
    else if (index >= FTopIndex + visible)
        SetTopIndex(index - visible + 1);
}

void TCustomListBox::ItemsChanged() {
    if (FItemIndex >= FItems.Count())
        FItemIndex = -1;
    FTopIndex = std::clamp(FTopIndex, 0, std::max(FItems.Count() - 1, 0));
    if (FWidget)
        static_cast<TListBoxWidget*>(FWidget)->UpdateScroll();
    SetTopIndex(FTopIndex);
    Invalidate();
    NotifyListItems(this);
}

TRect TCustomListBox::ItemRect(int index) const {
    const int scroll = FWidget ? static_cast<TListBoxWidget*>(FWidget)->ScrollWidth() : 0;
    const int top = Border + (index - FTopIndex) * FItemHeight;
    return Rect(Border, top, FWidth - Border - scroll, top + FItemHeight);
}

int TCustomListBox::ItemAtPos(int X, int Y) const {
    const TRect first = ItemRect(FTopIndex);
    if (X < first.Left || X >= first.Right || Y < Border || Y >= FHeight - Border)
        return -1;
    const int index = FTopIndex + (Y - Border) / FItemHeight;
    return index < FItems.Count() ? index : -1;
}

void TCustomListBox::SelectAt(int X, int Y) {
    const int index = ItemAtPos(X, Y);
    if (index >= 0)
        SetItemIndex(index);
}

bool TCustomListBox::MoveSelection(int key) {
    const int count = FItems.Count();
    if (count == 0)
        return false;
    const int page = std::max(VisibleCount() - 1, 1);
    int to = FItemIndex;
    switch (key) {
    case Qt::Key_Up:
        to = FItemIndex < 0 ? 0 : FItemIndex - 1;
        break;
    case Qt::Key_Down:
        to = FItemIndex + 1;
        break;
    case Qt::Key_PageUp:
        to = FItemIndex - page;
        break;
    case Qt::Key_PageDown:
        to = FItemIndex + page;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = count - 1;
        break;
    default:
        return false;
    }
    SetItemIndex(std::clamp(to, 0, count - 1));
    return true;
}

bool TCustomListBox::SelectByLetter(char32_t letter) {
    const int count = FItems.Count();
    const TNameCollator& collator = NameCollator();
    for (int step = 1; step <= count; ++step) {
        const int i = ((FItemIndex < 0 ? -1 : FItemIndex) + step) % count;
        if (collator.StartsWithLetter(FItems.Strings(i), letter)) {
            SetItemIndex(i);
            return true;
        }
    }
    return false;
}

int TCustomListBox::FocusIndex() const {
    if (FItemIndex >= 0)
        return FItemIndex;
    return FItems.Count() > 0 ? 0 : -1;
}

namespace {

// One band of the sunken edge: a top and a left strip, or a bottom and a right strip, `inset`
// pixels in. Filled rectangles meet edge to edge at any scale, where lines of one device
// pixel leave gaps between them at 1.5 and 2.
void FillBand(QPainter& p, const QSize& size, int inset, bool topLeft, const QColor& colour) {
    const int w = size.width();
    const int h = size.height();
    const int span = std::max(w - 2 * inset, 0);
    const int height = std::max(h - 2 * inset, 0);
    if (topLeft) {
        p.fillRect(QRect(inset, inset, span, 1), colour);
        p.fillRect(QRect(inset, inset, 1, height), colour);
    } else {
        p.fillRect(QRect(inset, h - inset - 1, span, 1), colour);
        p.fillRect(QRect(w - inset - 1, inset, 1, height), colour);
    }
}

} // namespace

void TCustomListBox::PaintList(QPainter& p) {
    const QRect all(0, 0, FWidth, FHeight);
    p.fillRect(all, ToQColor(FColor));
    // The sunken edge: dark above and left, light below and right; the outer band's light
    // side is drawn last so it owns the corners, as a raised window edge would.
    FillBand(p, QSize(FWidth, FHeight), 1, true, ToQColor(RGB(64, 64, 64)));
    FillBand(p, QSize(FWidth, FHeight), 1, false, ToQColor(RGB(212, 208, 200)));
    FillBand(p, QSize(FWidth, FHeight), 0, true, ToQColor(RGB(128, 128, 128)));
    FillBand(p, QSize(FWidth, FHeight), 0, false, ToQColor(clWhite));

    const TRect area = ItemRect(FTopIndex);
    p.setClipRect(QRect(area.Left, Border, area.Width(), std::max(FHeight - 2 * Border, 0)));
    p.setFont(ToQFont(FFont));
    const int last = std::min(FItems.Count(), FTopIndex + VisibleCount() + 1);
    for (int i = FTopIndex; i < last; ++i) {
        const TRect r = ItemRect(i);
        const QRect qr(r.Left, r.Top, r.Width(), r.Height());
        const bool selected = i == FItemIndex;
        p.fillRect(qr, ToQColor(selected ? clHighlight : FColor));
        p.setPen(ToQColor(selected ? clHighlightText : FFont.Color));
        DrawItem(p, i, r, selected);
    }
    const int focused = FocusIndex();
    if (FWidget && FWidget->hasFocus() && focused >= FTopIndex && focused < last)
        DrawFocusRect(p, ItemRect(focused));
}

void TCustomListBox::DrawFocusRect(QPainter& p, const TRect& r) {
    // A dotted frame that inverts what it covers, so it shows on the selection's colour and
    // on the list's alike: one dot on, one off, along the entry's edge.
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor ink(255, 255, 255);
    const int w = r.Width();
    const int h = r.Height();
    for (int x = 0; x < w; x += 2) {
        p.fillRect(QRect(r.Left + x, r.Top, 1, 1), ink);
        p.fillRect(QRect(r.Left + x, r.Bottom - 1, 1, 1), ink);
    }
    for (int y = 2; y < h - 1; y += 2) {
        p.fillRect(QRect(r.Left, r.Top + y, 1, 1), ink);
        p.fillRect(QRect(r.Right - 1, r.Top + y, 1, 1), ink);
    }
    p.restore();
}

void TCustomListBox::DrawItem(QPainter& p, int Index, const TRect& Rect, bool) {
    p.drawText(QRect(Rect.Left + 2, Rect.Top, Rect.Width() - 2, Rect.Height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ItemText(Index));
}

QString TCustomListBox::ItemText(int Index) const {
    return DisplayName(FItems.Strings(Index));
}

void TCustomListBox::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "ItemHeight")
        SetItemHeight(Value.AsInt());
    else
        TWinControl::SetDesignProperty(Name, Value);
}
