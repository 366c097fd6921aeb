// SPDX-License-Identifier: MIT
#include "platform/forms/Accessible.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Image.h"
#include "platform/controls/LinkLabel.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/filectrl/CustomList.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/Form.h"
#include "platform/forms/QtBridge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <map>

namespace {

// One entry of a list. Entries have no object of their own: each is its list's widget and
// a row, alive while the list's interface is.
class TListItemAccessible : public QAccessibleInterface {
  public:
    TListItemAccessible(QWidget* Widget, int Index) : FWidget(Widget), FIndex(Index) {}

    TCustomListBox* List() const {
        return FWidget ? dynamic_cast<TCustomListBox*>(TControl::OfWidget(FWidget)) : nullptr;
    }
    int Index() const { return FIndex; }

    bool isValid() const override {
        const TCustomListBox* list = List();
        return list && FIndex < list->Items()->Count();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return FWidget ? FWidget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(FWidget.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const TCustomListBox* list = List();
        if (t != QAccessible::Name || !list || !isValid())
            return {};
        return list->ItemText(FIndex);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const TCustomListBox* list = List();
        if (!list || !isValid())
            return {};
        const TRect r = list->ItemRect(FIndex);
        return QRect(FWidget->mapToGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height()));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const TCustomListBox* list = List();
        if (!list || !isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = list->ItemIndex() == FIndex;
        s.focused = FWidget->hasFocus() && list->FocusIndex() == FIndex;
        const int visible = std::max(list->VisibleCount(), 1);
        if (FIndex < list->TopIndex() || FIndex >= list->TopIndex() + visible) {
            s.offscreen = true;
            s.invisible = true;
        }
        if (!FWidget->isEnabled())
            s.disabled = true;
        return s;
    }

  private:
    QPointer<QWidget> FWidget;
    int FIndex;
};

// A list of entries: its children are the entries, made when first asked for.
class TListAccessible : public QAccessibleWidget {
  public:
    explicit TListAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::List) {}
    ~TListAccessible() override { DropItems(); }

    TCustomListBox* List() const {
        return dynamic_cast<TCustomListBox*>(TControl::OfWidget(widget()));
    }

    int childCount() const override {
        const TCustomListBox* list = List();
        return list ? list->Items()->Count() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (auto it = FItems.find(index); it != FItems.end())
            return QAccessible::accessibleInterface(it->second);
        auto* item = new TListItemAccessible(widget(), index);
        FItems[index] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const TListItemAccessible*>(child);
        if (!item || item->List() != List())
            return -1;
        return item->Index();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const TCustomListBox* list = List();
        if (!list)
            return nullptr;
        const QPoint p = widget()->mapFromGlobal(QPoint(x, y));
        return child(list->ItemAtPos(p.x(), p.y()));
    }
    QAccessibleInterface* focusChild() const override {
        const TCustomListBox* list = List();
        if (!list || !widget()->hasFocus())
            return nullptr;
        return child(list->FocusIndex());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }

    // The entries were replaced: entries asked for from now on are the new ones.
    void DropItems() {
        for (const auto& [index, id] : FItems)
            QAccessible::deleteAccessibleInterface(id);
        FItems.clear();
    }

  private:
    mutable std::map<int, QAccessible::Id> FItems;
};

// A text drawn by the layer; a link label also opens its target.
class TLabelAccessible : public QAccessibleWidget {
  public:
    explicit TLabelAccessible(QWidget* Widget)
        : QAccessibleWidget(Widget, IsLink(Widget) ? QAccessible::Link : QAccessible::StaticText) {
    }

    TLabel* Label() const { return dynamic_cast<TLabel*>(TControl::OfWidget(widget())); }
    TLMDSimpleLabel* Link() const { return dynamic_cast<TLMDSimpleLabel*>(Label()); }

    QString text(QAccessible::Text t) const override {
        const TLabel* label = Label();
        if (t == QAccessible::Name && label)
            return ToQString(label->Caption());
        if (t == QAccessible::Value && Link())
            return ToQString(Link()->JumpTarget());
        return QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        const TLabel* label = Label();
        TControl* target = label ? label->FocusControl() : nullptr;
        if (target && (match & QAccessible::Labelled))
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target->Widget()))
                result.append({iface, QAccessible::Labelled});
        return result;
    }
    QStringList actionNames() const override {
        const TLMDSimpleLabel* link = Link();
        if (!link || !link->Enabled() || link->JumpMode() != TJumpMode::jmInternet)
            return QAccessibleWidget::actionNames();
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        TLMDSimpleLabel* link = Link();
        if (name == pressAction() && link && actionNames().contains(name))
            SafeCall([link] { link->Activate(); });
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    static bool IsLink(QWidget* w) {
        return dynamic_cast<TLMDSimpleLabel*>(TControl::OfWidget(w)) != nullptr;
    }
};

// The spin button's two arrows as increase and decrease.
class TSpinAccessible : public QAccessibleWidget {
  public:
    explicit TSpinAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::SpinBox) {}

    QStringList actionNames() const override {
        if (!widget()->isEnabled())
            return {};
        return {increaseAction(), decreaseAction()};
    }
    void doAction(const QString& name) override {
        auto* spin = dynamic_cast<TSpinButton*>(TControl::OfWidget(widget()));
        if (!spin || !actionNames().contains(name))
            return;
        const TSpinArrow arrow = name == increaseAction() ? TSpinArrow::Up : TSpinArrow::Down;
        SafeCall([spin, arrow] { spin->Step(arrow); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A form: a frame, or a dialog while it runs modal. Its name is its caption, which the
// widget's title carries.
class TFormAccessible : public QAccessibleWidget {
  public:
    explicit TFormAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Window) {}
    QAccessible::Role role() const override {
        const TForm* form = TForm::OfWidget(widget());
        return form && form->Modal() ? QAccessible::Dialog : QAccessible::Window;
    }
};

QAccessibleInterface* MakeInterface(const QString& key, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    // Asked once per class of the widget, most derived first: answered at the first.
    if (!w || key != QLatin1String(w->metaObject()->className()))
        return nullptr;
    TControl* control = TControl::OfWidget(w);
    if (!control)
        return nullptr;
    if (control->AsForm())
        return new TFormAccessible(w);
    if (dynamic_cast<TCustomListBox*>(control))
        return new TListAccessible(w);
    if (dynamic_cast<TLabel*>(control))
        return new TLabelAccessible(w);
    if (dynamic_cast<TSpinButton*>(control))
        return new TSpinAccessible(w);
    if (dynamic_cast<TToolBar*>(control))
        return new QAccessibleWidget(w, QAccessible::ToolBar);
    if (dynamic_cast<TImage*>(control))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (auto* b = dynamic_cast<TToolButton*>(control);
        b && b->Style() == TToolButtonStyle::tbsSeparator)
        return new QAccessibleWidget(w, QAccessible::Separator);
    return nullptr; // a Qt widget: Qt's own interface
}

void Send(QWidget* w, QAccessible::Event type, int child = -1) {
    QAccessibleEvent event(w, type);
    if (child >= 0)
        event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&MakeInterface);
        return true;
    }();
    (void)installed;
}

void ApplyAccessibleTexts(TControl* Control) {
    if (!Control->WidgetMade())
        return;
    QWidget* w = Control->Widget();
    const QString hint = ToQString(Control->Hint());
    if (w->accessibleDescription() != hint)
        w->setAccessibleDescription(hint);
    if (auto* b = dynamic_cast<TToolButton*>(Control);
        b && b->Style() != TToolButtonStyle::tbsSeparator && w->accessibleName() != hint)
        w->setAccessibleName(hint);
}

void NotifyListSelection(TCustomListBox* List, int Old) {
    if (!List->WidgetMade() || List->ItemIndex() == Old)
        return;
    QWidget* w = List->Widget();
    if (List->ItemIndex() >= 0)
        Send(w, QAccessible::Selection, List->ItemIndex());
    else if (Old >= 0 && Old < List->Items()->Count())
        Send(w, QAccessible::SelectionRemove, Old);
    if (w->hasFocus() && List->FocusIndex() >= 0)
        Send(w, QAccessible::Focus, List->FocusIndex());
}

void NotifyListFocus(TCustomListBox* List) {
    if (List->WidgetMade() && List->Widget()->hasFocus() && List->FocusIndex() >= 0)
        Send(List->Widget(), QAccessible::Focus, List->FocusIndex());
}

void NotifyListItems(TCustomListBox* List) {
    if (!List->WidgetMade())
        return;
    QWidget* w = List->Widget();
    if (auto* iface = dynamic_cast<TListAccessible*>(QAccessible::queryAccessibleInterface(w)))
        iface->DropItems();
    Send(w, QAccessible::ObjectReorder);
}

void NotifyLabelText(TLabel* Label) {
    if (TControl* target = Label->FocusControl(); target && target->WidgetMade())
        target->Widget()->setAccessibleName(ToQString(Label->Caption()));
    if (Label->WidgetMade())
        Send(Label->Widget(), QAccessible::NameChanged);
}
