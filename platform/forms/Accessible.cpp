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
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Marks the interfaces this layer makes.
class TLayerAccessible {
  public:
    // Being virtual, it makes the class polymorphic, and AdoptWidget can then cast from Qt's
    // interface type across to this one. List entries do not carry the mark, as AdoptWidget only
    // looks at the interfaces of whole widgets.
    virtual ~TLayerAccessible() = default;
};

// An interface of a role of its own, nothing else.
class TRoleAccessible : public QAccessibleWidget, public TLayerAccessible {
  public:
    TRoleAccessible(QWidget* Widget, QAccessible::Role Role) : QAccessibleWidget(Widget, Role) {}
};

// The toolbar: its items in the order they stand, whatever the order their widgets were made
// in (a separator's widget is made again once its style is read).
class TToolBarAccessible : public TRoleAccessible {
  public:
    explicit TToolBarAccessible(QWidget* Widget) : TRoleAccessible(Widget, QAccessible::ToolBar) {}

    // Collected afresh at each call, so the answers follow items that are added, hidden or shown.
    // childCount, child and indexOfChild all count in this list: with the second of three controls
    // hidden, the third has index 1. A widget without a toolbar behind it gives an empty list.
    std::vector<QWidget*> Items() const {
        std::vector<QWidget*> items;
        const auto* bar = dynamic_cast<TToolBar*>(TControl::OfWidget(widget()));
        for (int i = 0; bar && i < bar->ControlCount(); ++i)
            if (TControl* c = bar->Controls(i); c->WidgetMade() && !c->Widget()->isHidden())
                items.push_back(c->Widget());
        return items;
    }
    int childCount() const override { return static_cast<int>(Items().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto items = Items();
        if (index < 0 || index >= static_cast<int>(items.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(items[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto items = Items();
        // Items are matched by their widget, not by interface pointer. A null child searches for a
        // null widget, finds none and gives -1.
        const auto it = std::find(items.begin(), items.end(), child ? child->object() : nullptr);
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
};

// One entry of a list. Entries have no object of their own: each is its list's widget and
// a row, alive while the list's interface is.
class TListItemAccessible : public QAccessibleInterface {
  public:
    TListItemAccessible(QWidget* Widget, int Index) : FWidget(Widget), FIndex(Index) {}

    // Looks the control up again at each call instead of keeping a pointer to it. Null means that
    // the widget is gone or no longer belongs to a list, and the other methods test for that.
    TCustomListBox* List() const {
        return FWidget ? dynamic_cast<TCustomListBox*>(TControl::OfWidget(FWidget)) : nullptr;
    }
    int Index() const { return FIndex; }

    // An entry may outlast its row: when a list shrinks from 10 rows to 4, the entry for row 6
    // becomes invalid.
    bool isValid() const override {
        const TCustomListBox* list = List();
        return list && FIndex < list->Items()->Count();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return FWidget ? FWidget->window()->windowHandle() : nullptr;
    }
    // With no object to lead Qt to the list, the way up goes through the list's widget.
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
        // ItemRect counts from the list's own corner, while accessibility rectangles are in screen
        // pixels; only the corner needs mapping.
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
        // Selection and focus are separate rows in the list: an entry can have the focus without
        // being selected, and it reports focus only while the list's widget has it.
        s.selected = list->ItemIndex() == FIndex;
        s.focused = FWidget->hasFocus() && list->FocusIndex() == FIndex;
        // At least one row counts as visible, even in a list too low for a whole one. With
        // TopIndex 5 and VisibleCount 4, rows 5 to 8 are on screen and row 9 is marked offscreen.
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
    // Turns null by itself when the widget is destroyed, which makes List() null and the entry
    // invalid instead of leaving a dangling pointer.
    QPointer<QWidget> FWidget;
    int FIndex;
};

// A list of entries: its children are the entries, made when first asked for.
class TListAccessible : public QAccessibleWidget, public TLayerAccessible {
  public:
    explicit TListAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::List) {}
    // The entries are registered with Qt separately, so deleting the list's interface would not
    // delete them.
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
        // The same row gives the same interface until DropItems, so a client can compare entries
        // and hold on to one between calls.
        if (auto it = FItems.find(index); it != FItems.end())
            return QAccessible::accessibleInterface(it->second);
        auto* item = new TListItemAccessible(widget(), index);
        // Registering hands the entry to Qt's cache, which owns it from here on; the map keeps
        // only the id, by which DropItems has it deleted.
        FItems[index] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const TListItemAccessible*>(child);
        // An entry of another list has a valid row number too, so its list is compared before the
        // number is given out.
        if (!item || item->List() != List())
            return -1;
        return item->Index();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const TCustomListBox* list = List();
        if (!list)
            return nullptr;
        const QPoint p = widget()->mapFromGlobal(QPoint(x, y));
        // The point must be in the widget's coordinates for ItemAtPos. An index outside the list,
        // such as a negative one, becomes null through the range check in child().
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
        // Qt deletes the entries by id, so this must come before the map forgets the ids. Pointers
        // to entries obtained earlier are dead afterwards.
        for (const auto& [index, id] : FItems)
            QAccessible::deleteAccessibleInterface(id);
        FItems.clear();
    }

  private:
    // Mutable because child() is const in Qt's interface and yet adds entries here.
    mutable std::map<int, QAccessible::Id> FItems;
};

// A text drawn by the layer; a link label also opens its target.
class TLabelAccessible : public QAccessibleWidget, public TLayerAccessible {
  public:
    explicit TLabelAccessible(QWidget* Widget)
        : QAccessibleWidget(Widget, IsLink(Widget) ? QAccessible::Link : QAccessible::StaticText) {}

    TLabel* Label() const { return dynamic_cast<TLabel*>(TControl::OfWidget(widget())); }
    // Null for a plain label; that is how the methods below tell the two kinds apart.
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
        // `match` is a set of flags, so it is tested by bit: a caller may ask for several
        // relations at once. The other direction, from edit to label, is in TEditAccessible.
        if (target && (match & QAccessible::Labelled))
            if (QAccessibleInterface* iface =
                    QAccessible::queryAccessibleInterface(target->Widget()))
                result.append({iface, QAccessible::Labelled});
        return result;
    }
    QStringList actionNames() const override {
        const TLMDSimpleLabel* link = Link();
        // The press action is offered only while the link is enabled and its jump mode is
        // jmInternet. Otherwise the label has just the actions Qt gives a widget.
        if (!link || !link->Enabled() || link->JumpMode() != TJumpMode::jmInternet)
            return QAccessibleWidget::actionNames();
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        TLMDSimpleLabel* link = Link();
        // Asks actionNames again, because the link may have been disabled since the client read
        // the list of actions.
        if (name == pressAction() && link && actionNames().contains(name))
            SafeCall([link] { link->Activate(); });
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Static because the constructor calls it to choose the role for the base class, before this
    // object is built. The role is thus fixed by the control that the widget belongs to at that
    // moment.
    static bool IsLink(QWidget* w) {
        return dynamic_cast<TLMDSimpleLabel*>(TControl::OfWidget(w)) != nullptr;
    }
};

// The spin button's two arrows as increase and decrease.
class TSpinAccessible : public QAccessibleWidget, public TLayerAccessible {
  public:
    explicit TSpinAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::SpinBox) {}

    QStringList actionNames() const override {
        if (!widget()->isEnabled())
            return {};
        return {increaseAction(), decreaseAction()};
    }
    void doAction(const QString& name) override {
        auto* spin = dynamic_cast<TSpinButton*>(TControl::OfWidget(widget()));
        // A disabled button offers no actions, so this test also keeps it from stepping.
        if (!spin || !actionNames().contains(name))
            return;
        // Only the two offered names get this far, so whatever is not the increase action is the
        // decrease action.
        const TSpinArrow arrow = name == increaseAction() ? TSpinArrow::Up : TSpinArrow::Down;
        SafeCall([spin, arrow] { spin->Step(arrow); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A one-line edit, named by the label that names it (Qt's own interface knows only its own
// labels). Changes made through it go through the edit as typing does.
class TEditAccessible : public QAccessibleWidget,
                        public TLayerAccessible,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
  public:
    explicit TEditAccessible(QWidget* Widget)
        : QAccessibleWidget(Widget, QAccessible::EditableText) {}

    // The unchecked cast relies on MakeFor, which makes this interface only for a TEdit, and on
    // that control's widget being a QLineEdit.
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    // Searches the form for a label whose FocusControl is this edit. The search runs at each call,
    // so a label that was removed or pointed elsewhere is not remembered. Null when the edit is on
    // no form or no label points to it.
    TLabel* NamedBy() const {
        TControl* control = TControl::OfWidget(widget());
        TForm* form = control ? control->ParentForm() : nullptr;
        if (!form)
            return nullptr;
        return dynamic_cast<TLabel*>(form->FindNested([control](TControl* c) {
            auto* label = dynamic_cast<TLabel*>(c);
            return label && label->FocusControl() == control;
        }));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // A name set on the widget wins over the search. NotifyLabelText stores the caption
            // there when a label's text changes; until then the name comes from the form.
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            const TLabel* label = NamedBy();
            return label ? ToQString(label->Caption()) : QString();
        }
        if (t == QAccessible::Value)
            return Edit()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        // Setting the value replaces the whole text, from 0 to its length, by the same path as a
        // partial change.
        if (t == QAccessible::Value && !Edit()->isReadOnly())
            replaceText(0, characterCount(), text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        s.selectableText = true;
        s.focusable = true;
        return s;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label)
            if (TLabel* label = NamedBy(); label && label->WidgetMade())
                if (auto* iface = QAccessible::queryAccessibleInterface(label->Widget()))
                    result.append({iface, QAccessible::Label});
        return result;
    }
    // Qt reaches the text interfaces only through this call. Each is a separate base at its own
    // address in the object, and the result is a bare void pointer, so the cast to the exact base
    // must happen here.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A QLineEdit has at most one selection, number 0. Any other index, or no selected text,
        // leaves both ends at 0.
        if (index != 0 || !Edit()->hasSelectedText())
            return;
        *start = Edit()->selectionStart();
        *end = Edit()->selectionEnd();
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // Replaces the present selection, as the edit cannot hold a second one.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // The interface gives an end position, QLineEdit takes a length: 2 to 5 becomes start 2,
        // length 3.
        if (index == 0)
            Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        // The clamp matters because mid() takes a negative length as "up to the end of the text";
        // a reversed range gives an empty string instead.
        return Edit()->text().mid(start, std::max(end - start, 0));
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    QRect characterRect(int offset) const override {
        // The edit's text sits at its left, one character after the other.
        const QFontMetrics fm(Edit()->font());
        const QString t = Edit()->text();
        const QRect inside = Edit()->rect().adjusted(2, 1, -2, -1);
        const int x = inside.left() + fm.horizontalAdvance(t.left(offset));
        // The position after the last character has no glyph to measure and gets a strip one pixel
        // wide, so the cursor there still has a place.
        const int w = offset < t.size() ? fm.horizontalAdvance(t.at(offset)) : 1;
        // Centres the line in the edit: in a widget 20 pixels high, the inside is 18 high and
        // starts at 1, so a font 14 high begins at 3.
        const QRect r(x, inside.top() + (inside.height() - fm.height()) / 2, w, fm.height());
        return QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int end) override { Edit()->setCursorPosition(end); }
    // Reports no formatting: an empty string for an empty range at `offset`.
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // Changes, as typing makes them.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    // An empty range selects nothing and just moves the cursor to `offset`, where the text then
    // goes in.
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        // Needed because a read-only QLineEdit refuses only the user's input; insert() called from
        // code would still change the text.
        if (Edit()->isReadOnly())
            return;
        // insert() replaces what is selected, so selecting comes first. In "abcd", replacing 1 to
        // 3 with "x" selects "bc" and leaves "axd". insert() also applies the edit's validator,
        // which setting the text directly would bypass.
        Edit()->setSelection(start, end - start);
        Edit()->insert(text);
    }
};

// A form: a frame, or a dialog while it runs modal. Its name is its caption, which the
// widget's title carries.
class TFormAccessible : public QAccessibleWidget, public TLayerAccessible {
  public:
    explicit TFormAccessible(QWidget* Widget) : QAccessibleWidget(Widget, QAccessible::Window) {}
    // Worked out at each call, because the same form can be shown modal at one time and not at
    // another.
    QAccessible::Role role() const override {
        const TForm* form = TForm::OfWidget(widget());
        return form && form->Modal() ? QAccessible::Dialog : QAccessible::Window;
    }
};

// Chooses the interface class by the control's type, testing forms first. Callers have already
// found the control of `w`, which the new interface looks up again by itself. A kind added here
// must be added to HasOwnInterface too.
QAccessibleInterface* MakeFor(TControl* control, QWidget* w) {
    if (control->AsForm())
        return new TFormAccessible(w);
    if (dynamic_cast<TCustomListBox*>(control))
        return new TListAccessible(w);
    if (dynamic_cast<TLabel*>(control))
        return new TLabelAccessible(w);
    if (dynamic_cast<TSpinButton*>(control))
        return new TSpinAccessible(w);
    if (dynamic_cast<TEdit*>(control))
        return new TEditAccessible(w);
    if (dynamic_cast<TToolBar*>(control))
        return new TToolBarAccessible(w);
    if (dynamic_cast<TImage*>(control))
        return new TRoleAccessible(w, QAccessible::Graphic);
    // Only separators get a role from the layer; the other tool buttons fall through to Qt's
    // interface.
    if (auto* b = dynamic_cast<TToolButton*>(control);
        b && b->Style() == TToolButtonStyle::tbsSeparator)
        return new TRoleAccessible(w, QAccessible::Separator);
    return nullptr; // a Qt widget: Qt's own interface
}

// Must name the same kinds as MakeFor. For a kind missing here, AdoptWidget would return early and
// leave an interface that Qt made too soon in place.
bool HasOwnInterface(TControl* control) {
    auto* b = dynamic_cast<TToolButton*>(control);
    return control->AsForm() || dynamic_cast<TCustomListBox*>(control) ||
           dynamic_cast<TLabel*>(control) || dynamic_cast<TSpinButton*>(control) ||
           dynamic_cast<TEdit*>(control) || dynamic_cast<TToolBar*>(control) ||
           dynamic_cast<TImage*>(control) || (b && b->Style() == TToolButtonStyle::tbsSeparator);
}

QAccessibleInterface* MakeInterface(const QString& key, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    // Asked once per class of the widget, most derived first: answered at the first.
    if (!w || key != QLatin1String(w->metaObject()->className()))
        return nullptr;
    // No control is found while the widget is still being made. Null then lets Qt build its own
    // interface, which AdoptWidget removes later.
    TControl* control = TControl::OfWidget(w);
    return control ? MakeFor(control, w) : nullptr;
}

// With `child` at -1 the event is about the widget itself; from 0 on it is about that row of a
// list.
void Send(QWidget* w, QAccessible::Event type, int child = -1) {
    QAccessibleEvent event(w, type);
    if (child >= 0)
        event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void InstallAccessibility() {
    // The initialiser of a local static runs once, so later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(&MakeInterface);
        return true;
    }();
    (void)installed;
}

void AdoptWidget(TControl* Control, QWidget* Widget) {
    // Qt asks for a widget's interface at the first event it sends, which may come while the
    // control makes the widget, before the widget is known as the control's: Qt's answer then
    // gives way to the layer's.
    if (!HasOwnInterface(Control))
        return;
    // Asking also creates an interface if none is cached. By now the control should be known, so a
    // new one is already the layer's and stays.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(Widget);
    // Only a foreign interface is deleted. The next query finds nothing cached, goes through
    // MakeInterface again and gets the layer's.
    if (cached && !dynamic_cast<TLayerAccessible*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

void ApplyAccessibleTexts(TControl* Control) {
    if (!Control->WidgetMade())
        return;
    QWidget* w = Control->Widget();
    const QString hint = ToQString(Control->Hint());
    // Compared first, so that applying the same hint again does not set it and announce a change.
    if (w->accessibleDescription() != hint)
        w->setAccessibleDescription(hint);
    // A tool button's hint serves as its name as well as its description; a separator gets only
    // the description.
    if (auto* b = dynamic_cast<TToolButton*>(Control);
        b && b->Style() != TToolButtonStyle::tbsSeparator && w->accessibleName() != hint)
        w->setAccessibleName(hint);
}

// Call it after the selection has changed, with the row selected before in `Old`. Going from 1 to
// 3 sends Selection for row 3; going from 3 to none sends SelectionRemove for row 3, provided that
// row still exists. An unchanged index sends nothing.
void NotifyListSelection(TCustomListBox* List, int Old) {
    if (!List->WidgetMade() || List->ItemIndex() == Old)
        return;
    QWidget* w = List->Widget();
    if (List->ItemIndex() >= 0)
        Send(w, QAccessible::Selection, List->ItemIndex());
    else if (Old >= 0 && Old < List->Items()->Count())
        Send(w, QAccessible::SelectionRemove, Old);
    // Follows the selection event, and only while the list has the keyboard focus; otherwise a
    // change made by the program would seem to move the user's focus here.
    if (w->hasFocus() && List->FocusIndex() >= 0)
        Send(w, QAccessible::Focus, List->FocusIndex());
}

// For a focus that moves without the selection: NotifyListSelection returns early when the index
// is unchanged.
void NotifyListFocus(TCustomListBox* List) {
    if (List->WidgetMade() && List->Widget()->hasFocus() && List->FocusIndex() >= 0)
        Send(List->Widget(), QAccessible::Focus, List->FocusIndex());
}

void NotifyListItems(TCustomListBox* List) {
    if (!List->WidgetMade())
        return;
    QWidget* w = List->Widget();
    // The old entries go before the event is sent, so a client that reads the list in answer to it
    // gets entries for the new rows.
    if (auto* iface = dynamic_cast<TListAccessible*>(QAccessible::queryAccessibleInterface(w)))
        iface->DropItems();
    Send(w, QAccessible::ObjectReorder);
}

void NotifyLabelText(TLabel* Label) {
    // Stores the caption as the name of the control the label points to, which also serves
    // controls with Qt's own interface. The label's own event below is separate, as either widget
    // may not be made yet.
    if (TControl* target = Label->FocusControl(); target && target->WidgetMade())
        target->Widget()->setAccessibleName(ToQString(Label->Caption()));
    if (Label->WidgetMade())
        Send(Label->Widget(), QAccessible::NameChanged);
}
