/*
 * Runs forms as Qt top-level windows and keeps one application object in charge of which form is
 * active and how deep modal windows are nested. Input and window events arrive through an event
 * filter and the form's widget, go to the form or the application object, and come back as handler
 * calls, many of them guarded by SafeCall so that an exception ends in a message box. A form is
 * initialized from its design first, gets its child windows at its first showing, and is then
 * shown modeless or in a nested event loop. Forms reach the application through one global
 * pointer, which several paths need set.
 */
#include "platform/forms/Forms.h"

#include "platform/forms/Cursors.h"
#include "platform/forms/Design.h"
#include "platform/forms/QtBridge.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

TApplication* Application = nullptr;

namespace {

// Name of the dynamic property that ties a top-level widget to its form. TFormWidget writes the
// form's address there as an integer and FormOfWidget reads it back, so both must use the same
// type.
const char* const kFormProperty = "pictavoForm";

// Works from any nested widget, because the lookup starts at its window. A window without the
// property, such as a message box, gives an invalid variant, which converts to 0 and so to a null
// form.
TForm* FormOfWidget(QWidget* w) {
    if (!w)
        return nullptr;
    QWidget* top = w->window();
    return reinterpret_cast<TForm*>(top->property(kFormProperty).value<quintptr>());
}

// Activation by the user: a press into a form that is not the active one enters it first.
class TActivationFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::KeyPress) && Application)
            Application->UserInput();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType()) {
            TForm* form = FormOfWidget(static_cast<QWidget*>(watched));
            // While something modal is open, a press activates a form only if that form is itself
            // modal, so a click cannot make a blocked form the active one.
            if (form && Application && Application->ActiveForm() != form &&
                (Application->ModalLevel() == 0 || form->Modal()))
                Application->ActivateForm(form);
        }
        // The filter only watches: returning false lets the event go on to its receiver.
        return false;
    }
};

// Maximized: the window manager's maximize where there is one; where there is none (a bare
// X server) the window covers the screen's work area all the same.
void ShowMaximized(QWidget* w) {
    // The geometry is set before showMaximized, so the size is right even if nobody answers the
    // maximize request.
    if (QScreen* screen = w->screen())
        w->setGeometry(screen->availableGeometry());
    w->showMaximized();
}

} // namespace

// The top-level window of a form.
class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm* form) : FForm(form) {
        setProperty(kFormProperty, QVariant::fromValue(reinterpret_cast<quintptr>(form)));
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && Application)
            Application->WindowSystemActivated(FForm);
        return QWidget::event(e);
    }
    // Qt would hide the window if the event were accepted. It is refused here, and Close alone
    // decides whether the form hides, minimizes, ends its modal loop or stays.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        SafeCall([this] { FForm->Close(); });
    }
    void resizeEvent(QResizeEvent*) override {
        FForm->SyncGeometryFromWidget();
    }
    void moveEvent(QMoveEvent*) override { FForm->SyncGeometryFromWidget(); }
    // A key gets here when the focused child has not accepted it. If KeyDown throws, used stays
    // false and the key takes Qt's default path.
    void keyPressEvent(QKeyEvent* e) override {
        bool used = false;
        SafeCall([&] { used = FForm->KeyDown(ToVirtualKey(e->key()), 0); });
        if (!used)
            QWidget::keyPressEvent(e);
    }

private:
    TForm* FForm;
};

// --- TForm ---

TForm::TForm(TComponent* AOwner, std::string DesignResource)
    : TWinControl(AOwner), FDesignResource(std::move(DesignResource)) {
    // A form starts hidden and does not take font or color from a parent.
    FVisible = false;
    FParentFont = false;
    FParentColor = false;
    FTabStop = false;
}

// The flag is set before the handler runs, so a second call, even one made from inside OnDestroy,
// does nothing. SafeCall keeps a failing handler from stopping the destruction.
void TForm::BeforeDestruction() {
    if (FDestroyHandled)
        return;
    FDestroyHandled = true;
    if (OnDestroy)
        SafeCall([this] { OnDestroy(this); });
}

TForm::~TForm() {
    // OnDestroy ran in BeforeDestruction, while the derived form was still whole.
    FDestroying = true;
    // The application drops its pointers to this form first, so it cannot reach the form while the
    // owned components are being destroyed.
    if (Application)
        Application->FormDestroyed(this);
    DestroyComponents();
}

QWidget* TForm::CreateWidget() {
    auto* w = new TFormWidget(this);
    w->setAutoFillBackground(true);
    return w;
}

// The order matters: the widget must exist before the design sets sizes and positions on it, the
// flags follow the loaded border settings, and OnCreate comes last because the design may have
// just assigned it. OnCreate runs without SafeCall, so its exception reaches the caller.
void TForm::InitializeForm() {
    Widget();
    if (!FDesignResource.empty())
        TDesignLoader(this).Load(FDesignResource);
    ApplyWindowFlags();
    if (OnCreate)
        OnCreate(this);
}

void TForm::SetCaption(const std::string& value) {
    TControl::SetCaption(value);
    Widget()->setWindowTitle(ToQString(value));
}

void TForm::SetBorderStyle(TBorderStyle value) {
    FBorderStyle = value;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(unsigned value) {
    FBorderIcons = value;
    ApplyWindowFlags();
}

// Rebuilds the whole flag set from the border style and icons. CustomizeWindowHint turns off Qt's
// default title-bar buttons, so each one appears only if asked for: a sizeable form with
// biSystemMenu and biMinimize gets close and minimize but no maximize. A dialog ignores the
// minimize and maximize icons.
void TForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    // Qt hides a window when its flags change, so the visibility is noted here and restored at the
    // end.
    const bool wasVisible = w->isVisible();
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FBorderStyle == TBorderStyle::bsDialog) {
        f |= Qt::Dialog;
    } else {
        if (FBorderIcons & biMinimize)
            f |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons & biMaximize)
            f |= Qt::WindowMaximizeButtonHint;
    }
    w->setWindowFlags(f);
    // A fixed size makes minimum and maximum equal. The other branch must lift both limits again,
    // or a form changed from bsDialog to bsSizeable would stay locked.
    if (FBorderStyle == TBorderStyle::bsDialog || FBorderStyle == TBorderStyle::bsSingle)
        w->setFixedSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (wasVisible)
        w->show();
}

// While the window is visible the widget is asked, since the user can maximize or minimize it
// without going through SetWindowState. Otherwise the stored wish is returned.
TWindowState TForm::WindowState() const {
    if (FWidget && FWidget->isVisible()) {
        if (FWidget->isMaximized())
            return TWindowState::wsMaximized;
        if (FWidget->isMinimized())
            return TWindowState::wsMinimized;
        return TWindowState::wsNormal;
    }
    return FWindowState;
}

void TForm::SetWindowState(TWindowState value) {
    FWindowState = value;
    if (FWidget && FWidget->isVisible()) {
        if (value == TWindowState::wsMaximized)
            ShowMaximized(FWidget);
        else if (value == TWindowState::wsMinimized)
            FWidget->showMinimized();
        else
            FWidget->showNormal();
    }
}

int TForm::ClientWidth() const { return FWidget ? FWidget->width() : FWidth; }
int TForm::ClientHeight() const { return FWidget ? FWidget->height() : FHeight; }

// FWidth holds the outer width, so the frame is added to the client width: with an outer width of
// 408 and a client width of 400 the frame is 8, and a value of 500 stores 508. Before the window
// has a frame the difference is 0.
void TForm::SetClientWidth(int value) {
    QWidget* w = Widget();
    const int frame = w->frameGeometry().width() - w->width();
    // A fixed-size form must have its limits moved first, because resize is clamped to the old
    // minimum and maximum.
    if (FBorderStyle == TBorderStyle::bsDialog || FBorderStyle == TBorderStyle::bsSingle)
        w->setFixedWidth(value);
    w->resize(value, w->height());
    FWidth = value + frame;
    AlignControls();
}

void TForm::SetClientHeight(int value) {
    QWidget* w = Widget();
    const int frame = w->frameGeometry().height() - w->height();
    if (FBorderStyle == TBorderStyle::bsDialog || FBorderStyle == TBorderStyle::bsSingle)
        w->setFixedHeight(value);
    w->resize(w->width(), value);
    FHeight = value + frame;
    AlignControls();
}

// Takes outer sizes and gives the widget the client part: with a frame of 8 by 30, a request for
// 400 by 300 resizes the client area to 392 by 270. Negative results become 0.
void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    QWidget* w = Widget();
    const int fw = w->frameGeometry().width() - w->width();
    const int fh = w->frameGeometry().height() - w->height();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    w->move(ALeft, ATop);
    w->resize(std::max(FWidth - fw, 0), std::max(FHeight - fh, 0));
    AlignControls();
}

// Copies the window's real outer rectangle back into the form's fields after a move or resize,
// then lays out the aligned controls again. Does nothing until the widget exists.
void TForm::SyncGeometryFromWidget() {
    if (!FWidget)
        return;
    const QRect fg = FWidget->frameGeometry();
    FLeft = fg.left();
    FTop = fg.top();
    FWidth = fg.width();
    FHeight = fg.height();
    AlignControls();
}

// Hiding returns early and calls no handler. Showing creates the form's own window before those of
// its children, and does the child creation, placing and first focus just once. OnShow runs on
// each call with true, even if the form was visible already, and its exception goes to the caller.
void TForm::SetVisible(bool value) {
    FVisible = value;
    QWidget* w = Widget();
    if (!value) {
        w->hide();
        return;
    }
    HandleNeeded();
    if (!FChildrenCreated) {
        FChildrenCreated = true;
        CreateChildWindows(this);
    }
    if (!FShownOnce) {
        FShownOnce = true;
        // Placed before it is shown, so it does not first appear elsewhere. On a screen 1920 wide
        // an 800 wide form goes to 560; if the frame then makes it 808, the second placing moves
        // it to 556.
        PlaceOnScreen();
        if (FWindowState == TWindowState::wsMaximized)
            ShowMaximized(w);
        else
            w->show();
        // Centred again now that the frame around the client area is known.
        if (FPosition == TPosition::poScreenCenter && FWindowState != TWindowState::wsMaximized)
            PlaceOnScreen();
        // The first tab stop takes the focus, looking inside containers in their place.
        const std::vector<TControl*> order = TabOrderList();
        auto first = std::find_if(order.begin(), order.end(),
                                  [](TControl* c) { return c->CanFocus(); });
        if (first != order.end()) {
            TControl* c = *first;
            c->SetFocus();
            // An edit box that gets the first focus comes up with its whole text selected.
            if (auto* edit = qobject_cast<QLineEdit*>(c->Widget()))
                edit->selectAll();
        }
    } else {
        w->show();
    }
    // OnShow must find the geometry the window really got, so the fields are refreshed before it.
    SyncGeometryFromWidget();
    if (OnShow)
        OnShow(this);
}

// Walks the tree with each parent ahead of its children. FWndCreated makes CreateWnd run once per
// control, and is set before the call so that re-entry cannot repeat it. Only the outermost call,
// made for the form itself, goes on to the tab order.
void TForm::CreateChildWindows(TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        c->Widget();
        if (!c->FWndCreated) {
            c->FWndCreated = true;
            c->CreateWnd();
        }
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            CreateChildWindows(wc);
    }
    if (parent != this)
        return;
    // Tab order of the widgets follows the design's, nested controls in their container's place.
    QWidget* prev = nullptr;
    // Links each tab stop to the one before it and skips the rest: for A, B and C with B no tab
    // stop, the one link is A to C. NoFocus also keeps a click from focusing B.
    for (TControl* c : TabOrderList()) {
        if (!c->TabStop()) {
            c->Widget()->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (prev)
            QWidget::setTabOrder(prev, c->Widget());
        prev = c->Widget();
    }
}

void TForm::HandleNeeded() {
    Widget();
    if (!FWndCreated) {
        FWndCreated = true;
        // Asking for winId makes Qt create the native window now, so CreateWnd can count on a
        // handle.
        Widget()->winId();
        CreateWnd();
    }
}

void TForm::PlaceOnScreen() {
    if (FPosition == TPosition::poScreenCenter) {
        // The window's outer size, frame included, once it has one.
        const QSize outer = FWidget->isVisible() ? FWidget->frameGeometry().size()
                                                 : QSize(FWidth, FHeight);
        // Clamped to 0 so that a window larger than the screen keeps its top left corner in view:
        // an outer height of 1200 on a 1080 high screen would otherwise give -60.
        const int left = std::max((Screen()->Width() - outer.width()) / 2, 0);
        const int top = std::max((Screen()->Height() - outer.height()) / 2, 0);
        FWidget->move(left, top);
    } else {
        FWidget->move(FLeft, FTop);
    }
}

// Needs the application object. ActivateForm is called directly, so OnActivate does not wait for
// the window system's own activation event.
void TForm::Show() {
    SetVisible(true);
    BringToFront();
    Application->ActivateForm(this);
}

void TForm::BringToFront() {
    Widget()->raise();
    // Announced before activateWindow, since WindowSystemActivated drops the event for a form it
    // finds in FRequested and so does not treat it as an activation by the user.
    if (Application)
        Application->ActivationRequested(this);
    Widget()->activateWindow();
}

bool TForm::Active() const { return Application && Application->ActiveForm() == this; }

// The focus may sit on an inner widget of a composite control, so a control also matches when its
// widget is an ancestor of the focused one. WidgetMade is tested first, so the search leaves
// controls without a widget alone.
TControl* TForm::ActiveControl() const {
    if (!FWidget)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    return FindNested([focus](TControl* c) {
        return c->WidgetMade() && (c->Widget() == focus || c->Widget()->isAncestorOf(focus));
    });
}

// Moves the focus around the ring of controls that can take it now. If the current control is not
// among them, the first one gets the focus in either direction.
void TForm::SelectNext(bool forward) {
    std::vector<TControl*> stops;
    for (TControl* c : TabOrderList())
        if (c->CanFocus())
            stops.push_back(c);
    if (stops.empty())
        return;
    TControl* current = ActiveControl();
    auto it = std::find(stops.begin(), stops.end(), current);
    size_t i = it == stops.end() ? 0 : static_cast<size_t>(it - stops.begin());
    if (it != stops.end())
        i = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
    stops[i]->SetFocus();
}

bool TForm::CloseRequested() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

// A modal form asks OnCloseQuery and ends its loop with mrCancel; OnClose is not called, and
// ShowModal does the hiding. A modeless form also lets OnClose choose the action, with caHide as
// the default. For the main form, any action but caNone ends the program.
void TForm::Close() {
    if (FModal) {
        if (!CloseRequested())
            return;
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseRequested())
        return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == TCloseAction::caMinimize)
        SetWindowState(TWindowState::wsMinimized);
    else
        Hide();
}


// Any value but mrNone ends the running modal loop. With no loop running the value is just stored,
// and ShowModal looks at it before it starts one.
void TForm::SetModalResult(TModalResult value) {
    FModalResult = value;
    if (value != mrNone)
        if (FModalLoop)
            FModalLoop->quit();
}

// Blocks until a modal result is set and returns it. The form must be hidden and not already
// modal, and the application object must exist.
TModalResult TForm::ShowModal() {
    if (FModal || (FWidget && FWidget->isVisible()))
        throw EInvalidOperation("Cannot make a visible window modal");
    TForm* previous = Application->ActiveForm();
    QWidget* w = Widget();
    w->setWindowModality(Qt::ApplicationModal);
    FModal = true;
    // Cleared before the form is shown, because OnShow or OnActivate may already set a result that
    // has to count.
    FModalResult = mrNone;
    Application->EnterModal();
    SetVisible(true);
    BringToFront();
    Application->RestoreActiveForm(this);
    if (OnActivate)
        SafeCall([this] { OnActivate(this); });

    QEventLoop loop;
    FModalLoop = &loop;
    if (Application->ModalFormHook) {
        auto hook = Application->ModalFormHook;
        // The zero timer fires once the loop below is running. It is bound to the loop, so the
        // hook can no longer run after the loop object is gone.
        QTimer::singleShot(0, &loop, [this, hook] { SafeCall([&] { hook(this); }); });
    }
    // Calling quit on a loop that has not started has no effect, so a result set during showing,
    // or a terminated application, must skip exec or the call would hang.
    if (FModalResult == mrNone && !Application->Terminated())
        loop.exec();
    FModalLoop = nullptr;

    // The widget is hidden directly, so FVisible is reset by hand to match. The modal state is
    // undone before the previous form is made active again.
    const TModalResult result = FModalResult;
    w->hide();
    FVisible = false;
    w->setWindowModality(Qt::NonModal);
    FModal = false;
    Application->LeaveModal();
    Application->RestoreActiveForm(previous);
    if (previous && previous->WidgetMade()) {
        Application->ActivationRequested(previous);
        previous->Widget()->activateWindow();
    }
    return result;
}

// Returning true tells the form's widget that the key is used up. With no visible, enabled default
// button Enter is left unused, like every other key.
bool TForm::KeyDown(int Key, TShiftState) {
    if (Key == VK_RETURN) {
        // Enter presses the default button, wherever the focus is in the form.
        TControl* b = FindNested(
            [](TControl* c) { return c->IsDefaultButton() && c->Visible() && c->Enabled(); });
        if (b) {
            b->Click();
            return true;
        }
    }
    return false;
}

void TForm::SetDesignProperty(const std::string& Name, const TDesignValue& Value) {
    if (Name == "ClientWidth") {
        SetClientWidth(Value.AsInt());
    } else if (Name == "ClientHeight") {
        SetClientHeight(Value.AsInt());
    } else if (Name == "Left" || Name == "Top") {
        (Name == "Left" ? FLeft : FTop) = Value.AsInt();
        // Left and Top arrive one at a time, so each move uses the new value together with the
        // current value of the other.
        Widget()->move(FLeft, FTop);
    } else if (Name == "Width" || Name == "Height") {
        QWidget* w = Widget();
        if (Name == "Width") {
            FWidth = Value.AsInt();
            // Width and Height in a design are outer sizes, so the frame is taken off before the
            // client area is resized.
            w->resize(FWidth - (w->frameGeometry().width() - w->width()), w->height());
        } else {
            FHeight = Value.AsInt();
            w->resize(w->width(), FHeight - (w->frameGeometry().height() - w->height()));
        }
    } else if (Name == "BorderStyle") {
        const std::string& v = Value.AsString();
        // An unknown style name falls back to bsSizeable.
        SetBorderStyle(v == "bsDialog"   ? TBorderStyle::bsDialog
                       : v == "bsSingle" ? TBorderStyle::bsSingle
                       : v == "bsNone"   ? TBorderStyle::bsNone
                                         : TBorderStyle::bsSizeable);
    } else if (Name == "BorderIcons") {
        unsigned icons = 0;
        // The names are combined as bits. An unknown name adds 0, and an empty list clears all the
        // icons.
        for (const auto& i : Value.AsList()) {
            const std::string& v = i.AsString();
            icons |= v == "biSystemMenu" ? biSystemMenu : v == "biMinimize" ? biMinimize
                                                      : v == "biMaximize"   ? biMaximize
                                                                            : 0u;
        }
        SetBorderIcons(icons);
    } else if (Name == "Position") {
        FPosition = Value.AsString() == "poScreenCenter" ? TPosition::poScreenCenter
                                                          : TPosition::poDesigned;
    } else if (Name == "WindowState") {
        const std::string& v = Value.AsString();
        // Only stored here; the first showing reads it to decide whether to open maximized.
        FWindowState = v == "wsMaximized"   ? TWindowState::wsMaximized
                       : v == "wsMinimized" ? TWindowState::wsMinimized
                                            : TWindowState::wsNormal;
    } else {
        TWinControl::SetDesignProperty(Name, Value);
    }
}

void TForm::SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) {
    if (Name == "OnCreate") OnCreate = Handler.Notify;
    else if (Name == "OnDestroy") OnDestroy = Handler.Notify;
    else if (Name == "OnActivate") OnActivate = Handler.Notify;
    else if (Name == "OnShow") OnShow = Handler.Notify;
    else if (Name == "OnClose" && Handler.Close) {
        // The design's handler passes the close action as an int, so the wrapper converts it both
        // ways and hands the handler's choice back to Close. The handler is copied, since the
        // lambda lives longer than this call.
        auto h = Handler.Close;
        OnClose = [h](TObject* s, TCloseAction& a) {
            int v = static_cast<int>(a);
            h(s, v);
            a = static_cast<TCloseAction>(v);
        };
    } else
        TWinControl::SetDesignEvent(Name, Handler);
}

// --- TApplication ---

namespace {
// QApplication keeps references to argc and argv for its whole life, so they must be static
// storage and not locals.
int gArgc = 1;
char gArg0[] = "ZRVImmag";
char* gArgv[] = {gArg0, nullptr};

// Replaces Qt's abort on a fatal message with one readable line and exit status 1; _Exit skips
// static destructors and exit handlers. Critical messages are printed and the program goes on,
// while debug, info and warning messages are dropped.
void FatalMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        if (msg.contains("platform plugin") && display && *display)
            std::fprintf(stderr, "ZRVImmag: cannot open the display \"%s\".\n", display);
        else
            std::fprintf(stderr, "ZRVImmag: cannot start: %s\n", msg.toLocal8Bit().constData());
        std::_Exit(1);
    }
    if (type == QtCriticalMsg)
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}
} // namespace

TApplication::TApplication() : TComponent(nullptr) { Application = this; }

TApplication::~TApplication() {
    // The forms go while Application still points here, because their destructors report to it.
    DestroyComponents();
    // The Qt application may outlive this object (tests make one application object each).
    delete FActivationFilter;
    // A newer application object may have taken over the pointer, which must then be left alone.
    if (Application == this)
        Application = nullptr;
}

// Returns false, after a line on stderr, if there is no display to open. An existing QApplication
// is reused, and the display check is then skipped.
bool TApplication::Initialize() {
    if (!QApplication::instance()) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        // X is assumed if the variable is unset, empty or starts with xcb. A value such as
        // offscreen needs no display and passes the check.
        const bool wantsX = !platform || !*platform || std::string(platform).rfind("xcb", 0) == 0;
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wantsX && (!display || !*display) && (!wayland || !*wayland)) {
            std::fprintf(stderr, "ZRVImmag: no display to open (DISPLAY is not set). Start it "
                                 "from a desktop session, or under xvfb-run.\n");
            return false;
        }
        // Installed before QApplication is constructed, because a platform plugin that fails to
        // load raises its fatal message inside that constructor.
        qInstallMessageHandler(FatalMessageHandler);
        new QApplication(gArgc, gArgv);
        // Closing a form only hides it, so Qt must not quit when the last window disappears;
        // Terminate ends the loop instead.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (!FActivationFilter) {
        FActivationFilter = new TActivationFilter(qApp);
        qApp->installEventFilter(FActivationFilter);
    }
    LoadResourceCursors();
    return true;
}

// The first form registered becomes the main form, and its native window is made at once. If the
// main form is destroyed, the next one registered takes its place.
void TApplication::FormCreated(TForm* form) {
    FForms.push_back(form);
    if (!FMainForm) {
        FMainForm = form;
        form->HandleNeeded();
    }
}

void TApplication::FormDestroyed(TForm* form) {
    FRequested.erase(form);
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (FMainForm == form)
        FMainForm = nullptr;
    if (FActiveForm == form)
        FActiveForm = nullptr;
}

void TApplication::ShowMainForm() {
    if (FMainForm && !FMainForm->Visible())
        FMainForm->Show();
}

void TApplication::Run() {
    if (!FMainForm)
        return;
    ShowMainForm();
    // The main form may call Terminate while it is being shown. An exit request made before exec
    // would be lost, so the flag is checked here.
    if (!FTerminated) {
        FRunning = true;
        QApplication::exec();
        FRunning = false;
    }
    DestroyComponents();
}

void TApplication::Terminate() {
    FTerminated = true;
    // Only the running main loop is told to end; a loop that never ran has nothing to stop.
    if (FRunning)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::ActivateForm(TForm* form) {
    if (!form || FActiveForm == form)
        return;
    // Set before the handler runs, so OnActivate already sees its form as the active one. The
    // early return above means it is called once per change, not once per request.
    FActiveForm = form;
    if (form->OnActivate)
        SafeCall([form] { form->OnActivate(form); });
}

void TApplication::LeaveModal() {
    --FModalLevel;
    FAfterModal = true;
}

void TApplication::WindowSystemActivated(TForm* form) {
    // A request is used up by the first event for its form, even while something modal is open, so
    // it cannot swallow a later activation by the user. Other events are ignored inside modal
    // windows and while FAfterModal is set.
    if (FRequested.erase(form) != 0)
        return;
    if (FModalLevel > 0 || FAfterModal)
        return;
    ActivateForm(form);
}

// Any mouse capture or grab is released first, or the message box could not get the clicks that
// close it. CaptureControl is cleared before CancelMode runs.
void TApplication::HandleException(std::exception_ptr e) {
    if (TControl* c = TControl::CaptureControl()) {
        TControl::SetCaptureControl(nullptr);
        c->CancelMode();
    }
    if (QWidget* g = QWidget::mouseGrabber())
        g->releaseMouse();
    try {
        // Rethrown so that the catch order can sort it by type: EAbort ends silently, and
        // bad_alloc must come before its base std::exception to get its own message.
        std::rethrow_exception(std::move(e));
    } catch (const EAbort&) {
    } catch (const Exception& ex) {
        ShowException(ex);
    } catch (const std::bad_alloc&) {
        ShowException(EOutOfMemory());
    } catch (const std::exception& ex) {
        ShowException(Exception(ex.what()));
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}

void TApplication::ShowException(const Exception& e) {
    MessageBox(WithFullStop(e.Message()), FTitle, TMsgBoxIcon::Stop);
}

// The boundary between handlers and Qt, whose event code must not be crossed by an exception. With
// no application object the exception is dropped.
void SafeCall(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
    }
}

// Blocks until the box is closed. It counts as modal for the application meanwhile, so activation
// events do not change the active form, and afterwards the form that was active before gets that
// place back.
void MessageBox(const std::string& Text, const std::string& Caption, TMsgBoxIcon Icon) {
    TForm* previous = Application ? Application->ActiveForm() : nullptr;
    QMessageBox box(Icon == TMsgBoxIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ToQString(Caption), ToQString(Text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.adjustSize();
    const QSize sz = box.sizeHint();
    box.move(std::max((Screen()->Width() - sz.width()) / 2, 0),
             std::max((Screen()->Height() - sz.height()) / 2, 0));
    if (Application)
        Application->EnterModal();
    if (Application && Application->MessageBoxHook) {
        TMessageBoxInfo info{Caption, Text, Icon};
        auto hook = Application->MessageBoxHook;
        // The hook gets copies of the texts and runs once the box is executing. Its exceptions are
        // swallowed so that done is reached in every case and exec returns.
        QTimer::singleShot(0, &box, [&box, info, hook] {
            try {
                hook(info);
            } catch (...) {
            }
            box.done(QMessageBox::Ok);
        });
    }
    box.exec();
    if (Application) {
        Application->LeaveModal();
        Application->RestoreActiveForm(previous);
    }
    if (previous && previous->WidgetMade()) {
        // Application is used without a test because previous is non-null only if there was an
        // application object to ask.
        Application->ActivationRequested(previous);
        previous->Widget()->activateWindow();
    }
}

// --- TScreen ---

int TScreen::Width() const {
    // Measures the whole primary screen, not just the work area, and gives 0 if there is no
    // screen.
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

// Keeps at most one cursor on Qt's override stack: the old override is removed before the new one
// is pushed, and crDefault leaves the stack as it was before the first.
void TScreen::SetCursor(TCursor value) {
    if (value == FCursor)
        return;
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = value;
    if (value != crDefault)
        QApplication::setOverrideCursor(ToQCursor(value));
}

TScreen* Screen() {
    // Created at the first call and shared by every caller, so the current cursor is remembered in
    // one place.
    static TScreen screen;
    return &screen;
}
