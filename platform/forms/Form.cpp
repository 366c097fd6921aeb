// SPDX-License-Identifier: MIT
#include "platform/forms/Form.h"

#include "platform/forms/Application.h"
#include "platform/forms/Centring.h"
#include "platform/forms/Design.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/QtBridge.h"
#include "platform/forms/Trace.h"
#include "platform/forms/WindowFrame.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

// The window a top-level window was raised from (its owner for the window manager), if shown.
const QWidget* OwnerWidget(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    const QWindow* owner = handle ? handle->transientParent() : nullptr;
    if (!owner)
        return nullptr;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == owner && top->isVisible())
            return top;
    return nullptr;
}

const char* const kFormProperty = "pictavoForm";

// Maximized: the window manager's maximize where there is one, the window keeping its normal
// bounds for the manager to give back on a restore (in one resize); where there is none (a
// bare X server, the offscreen platform) the window covers the screen's work area all the same.
void ShowMaximized(QWidget* w) {
    if (!WindowManagerRunning())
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
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        SafeCall([this] { FForm->Close(); });
    }
    void resizeEvent(QResizeEvent*) override {
        FForm->SyncGeometryFromWidget();
    }
    void moveEvent(QMoveEvent*) override { FForm->SyncGeometryFromWidget(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange) {
            const auto old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
            const auto now = windowState();
            // Restored from maximized: the window manager gives back the size the window was
            // mapped with; the form goes back to its own normal bounds once that has settled.
            if ((old & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized))) {
                FForm->FRestoring = true;
                FForm->FRestoreRequests = 0;
                FForm->CheckRestoreAfter(0);
            }
            // Some window managers offer minimising whatever the window asks (openbox keeps
            // it for any window but a toolbar or menu). A form designed without it would be
            // lost with no taskbar to find it in, so it does not stay minimised.
            if ((now & Qt::WindowMinimized) && !(old & Qt::WindowMinimized) &&
                !FForm->HasMinimizeBox())
                QTimer::singleShot(0, this, [this] { FForm->RefuseMinimize(); });
            FForm->SyncGeometryFromWidget();
        }
        QWidget::changeEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        bool used = false;
        SafeCall([&] { used = FForm->KeyDown(ToVirtualKey(e->key()), 0); });
        if (!used)
            QWidget::keyPressEvent(e);
    }

private:
    TForm* FForm;
};


TForm* TForm::OfWidget(QWidget* w) {
    if (!w)
        return nullptr;
    QWidget* top = w->window();
    return reinterpret_cast<TForm*>(top->property(kFormProperty).value<quintptr>());
}

// --- TForm ---

TForm::TForm(TComponent* AOwner, std::string DesignResource)
    : TWinControl(AOwner), FDesignResource(std::move(DesignResource)) {
    FVisible = false;
    FParentFont = false;
    FParentColor = false;
    FTabStop = false;
}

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
    if (Application)
        Application->FormDestroyed(this);
    DestroyComponents();
}

QWidget* TForm::CreateWidget() {
    auto* w = new TFormWidget(this);
    w->setAutoFillBackground(true);
    WatchWindowFrames();
    return w;
}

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

bool TForm::HasMinimizeBox() const {
    return FBorderStyle != TBorderStyle::bsDialog && (FBorderIcons & biMinimize);
}

void TForm::RefuseMinimize() {
    if (!FWidget || !FWidget->isVisible() || !FWidget->isMinimized())
        return;
    FWidget->setWindowState(FWidget->windowState() & ~Qt::WindowMinimized);
    FWidget->show();
    FWidget->raise();
    if (Application)
        Application->ActivationRequested(this);
    FWidget->activateWindow();
}

void TForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    const bool wasVisible = w->isVisible();
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A dialog frame is a size and a set of buttons, not a kind of window: a form shown on its
    // own is a normal top-level window (the chooser is the program's main window, and window
    // managers keep a group's dialog windows above all its others). A form becomes a dialog
    // window of the window it belongs to only while it is shown modally.
    if (FModal) {
        f = (f & ~Qt::WindowType_Mask) | Qt::Dialog;
    }
    if (FBorderStyle != TBorderStyle::bsDialog) {
        if (FBorderIcons & biMinimize)
            f |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons & biMaximize)
            f |= Qt::WindowMaximizeButtonHint;
    }
    w->setWindowFlags(f);
    if (FBorderStyle == TBorderStyle::bsDialog || FBorderStyle == TBorderStyle::bsSingle)
        w->setFixedSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (wasVisible)
        w->show();
}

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

void TForm::SetClientWidth(int value) {
    QWidget* w = Widget();
    const QMargins m = WindowFrameExtents(w);
    const int frame = m.left() + m.right();
    if (FBorderStyle == TBorderStyle::bsDialog || FBorderStyle == TBorderStyle::bsSingle)
        w->setFixedWidth(value);
    w->resize(value, w->height());
    FWidth = value + frame;
    AlignControls();
}

void TForm::SetClientHeight(int value) {
    QWidget* w = Widget();
    const QMargins m = WindowFrameExtents(w);
    const int frame = m.top() + m.bottom();
    if (FBorderStyle == TBorderStyle::bsDialog || FBorderStyle == TBorderStyle::bsSingle)
        w->setFixedHeight(value);
    w->resize(w->width(), value);
    FHeight = value + frame;
    AlignControls();
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    QWidget* w = Widget();
    const QMargins m = WindowFrameExtents(w);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    // Bounds set by the program are the normal state's from now on.
    if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        FNormalLeft = FLeft;
        FNormalTop = FTop;
        FNormalWidth = FWidth;
        FNormalHeight = FHeight;
        FRestoring = false;
    }
    w->move(ALeft, ATop);
    w->resize(std::max(FWidth - m.left() - m.right(), 0), std::max(FHeight - m.top() - m.bottom(), 0));
    AlignControls();
}

void TForm::CheckRestoreAfter(int delay) {
    if (!FRestoreTimer) {
        FRestoreTimer = new QTimer(Widget());
        FRestoreTimer->setSingleShot(true);
        QObject::connect(FRestoreTimer, &QTimer::timeout, FRestoreTimer,
                         [this] { ApplyNormalBounds(); });
    }
    FRestoreTimer->start(delay);
}

void TForm::ApplyNormalBounds() {
    if (!FWidget || !FWidget->isVisible() || FWidget->windowState() != Qt::WindowNoState ||
        FNormalWidth < 0 || !FRestoring) {
        FRestoring = false;
        return;
    }
    // A window manager taking on a window it is to maximize may first publish it in its normal
    // state, before it maximizes and maps it (mutter does). That is no restore: one is applied
    // only to a window on the screen, checked again once the window is shown. Resized at that
    // moment, the window would take the normal size while the manager maximizes it, and never
    // learn the size it was given.
    if (const QWindow* handle = FWidget->windowHandle(); handle && !handle->isExposed()) {
        CheckRestoreAfter(50);
        return;
    }
    const QRect outer = WindowOuterGeometry(FWidget);
    const QRect wanted(FNormalLeft, FNormalTop, FNormalWidth, FNormalHeight);
    if (outer == wanted || FRestoreRequests >= 10) {
        FRestoring = false;
        SyncGeometryFromWidget();
        return;
    }
    // The window manager may still be settling the restore (its frame changes with it) and
    // override a request: checked again once it has been quiet a while, a few times at most.
    ++FRestoreRequests;
    const QMargins m = WindowFrameExtents(FWidget);
    // Moved by the distance of the frame from its place: exact whatever Qt takes the frame
    // to be.
    FWidget->move(FWidget->pos() + (wanted.topLeft() - outer.topLeft()));
    FWidget->resize(std::max(wanted.width() - m.left() - m.right(), 0),
                    std::max(wanted.height() - m.top() - m.bottom(), 0));
    CheckRestoreAfter(100);
}

void TForm::SyncGeometryFromWidget() {
    // A hidden window keeps the bounds it was left with, whatever the window manager does with
    // it meanwhile.
    if (!FWidget || (FShownOnce && !FWidget->isVisible()))
        return;
    QRect outer = WindowOuterGeometry(FWidget);
    // A maximized window's outer size is the frame the window manager gave it, as the X
    // server has it: over the whole work area, or more where the manager puts the borders
    // off the screen (icewm). Qt's own record of it passes through other sizes while the
    // manager maximizes and frames the window, and a frame that does not cover the work area
    // yet is not the maximized one; until there is one (and with no window manager, off X11)
    // the outer size is the work area.
    if (FWidget->isVisible() && (FWidget->windowState() & Qt::WindowMaximized) &&
        !(FWidget->windowState() & Qt::WindowMinimized))
        if (const QScreen* screen = FWidget->screen()) {
            const QRect area = screen->availableGeometry();
            QRect framed;
            outer = ServerOuterGeometry(FWidget, framed) && framed.contains(area) ? framed : area;
        }
    // Each change while a restore settles puts its check off until the changes stop (ms).
    if (FRestoring)
        CheckRestoreAfter(50);
    // The bounds to restore to: those of the framed window in its normal state.
    if (!FRestoring && FWidget->isVisible() && FWidget->windowState() == Qt::WindowNoState &&
        outer.size() != FWidget->size()) {
        FNormalLeft = outer.left();
        FNormalTop = outer.top();
        FNormalWidth = outer.width();
        FNormalHeight = outer.height();
    }
    FLeft = outer.left();
    FTop = outer.top();
    FWidth = outer.width();
    FHeight = outer.height();
    AlignControls();
}

void TForm::SetVisible(bool value) {
    FVisible = value;
    QWidget* w = Widget();
    if (!value) {
        RememberPlace();
        w->hide();
        return;
    }
    MakeWindows();
    if (!FShownOnce) {
        FShownOnce = true;
        PlaceOnScreen();
        if (FWindowState == TWindowState::wsMaximized) {
            FitNormalBoundsToFrame();
            ShowMaximized(w);
        } else {
            w->show();
        }
        AwaitManager();
        // Centred by the outer size, again once the frame around the client area is known.
        if (FPosition == TPosition::poScreenCenter && FWindowState != TWindowState::wsMaximized)
            CentreOnScreen(w, OwnerWidget(w));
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
        PlaceWhereLeft();
        w->show();
        AwaitManager();
    }
    SyncGeometryFromWidget();
    TraceFormShown(this);
    if (OnShow)
        OnShow(this);
}

void TForm::MakeWindows() {
    HandleNeeded();
    if (!FChildrenCreated) {
        FChildrenCreated = true;
        CreateChildWindows(this);
    }
}

void TForm::PrepareShowing() {
    if (FShownOnce || FVisible || FPrepared)
        return;
    FPrepared = true;
    MakeWindows();
    AskFrameExtents(FWidget);
    // The first paint of a window fills a buffer of the window's size, whose pages the
    // system otherwise hands out one fault at a time during that paint. The work area is as
    // large as a maximized window's client area can be.
    QBackingStore* store = FWidget->backingStore();
    int width = 0;
    int height = 0;
    double scale = 1;
    if (FWindowState != TWindowState::wsMaximized || !store ||
        !MaximizedSizeAhead(width, height, scale))
        return;
    const QSize size(width, height);
    const QRect all(QPoint(0, 0), size);
    store->resize(size);
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(all, FWidget->palette().window());
    }
    store->endPaint();
}

bool TForm::MaximizedSizeAhead(int& Width, int& Height, double& Scale) {
    QScreen* screen = Widget()->screen();
    if (!screen)
        return false;
    const QSize size = screen->availableGeometry().size();
    Width = size.width();
    Height = size.height();
    Scale = screen->devicePixelRatio();
    return true;
}

void TForm::FitNormalBoundsToFrame() {
    // The design gives the whole window; until the frame is known the client area took that
    // size. A window manager restores a window shown maximized to the client bounds it was
    // mapped with: asked for its frame first, the window is mapped with the client area of its
    // normal bounds, and a restore gives them back in the manager's one resize, not a second
    // one of the program's after it.
    QMargins m;
    if (FNormalWidth < 0 || FNormalHeight < 0 || FPosition != TPosition::poDesigned ||
        !RequestFrameExtents(FWidget, m, 250))
        return;
    // Qt hands a size with its place as the client area's (static gravity): the client area
    // goes inside the frame whose corner the design gives.
    FWidget->setGeometry(FNormalLeft + m.left(), FNormalTop + m.top(),
                         std::max(FNormalWidth - m.left() - m.right(), 0),
                         std::max(FNormalHeight - m.top() - m.bottom(), 0));
}

void TForm::AwaitManager() {
    // A window shown maximized is sized by the window manager, after the show: a form's
    // outer size is that of its maximized frame from its first showing on, as the program's
    // handlers (the activation that follows) read it. The wait ends when the manager has
    // mapped the window, at once with no manager, and gives up after a second.
    if ((FWidget->windowState() & Qt::WindowMaximized) && !FWidget->isMinimized())
        WaitUntilOnScreen(FWidget, 1000);
}

void TForm::RememberPlace() {
    FLeftAt.reset();
    // Only an X11 window manager moves a hidden window's client area; elsewhere (Wayland, the
    // offscreen platform) the window keeps its place by itself, and Qt takes a frame position
    // asked for while hidden differently.
    if (!FWidget || !FWidget->isVisible() || FWidget->windowState() != Qt::WindowNoState ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QMargins m = WindowFrameExtents(FWidget);
    const QPoint client = WindowClientOrigin(FWidget);
    FLeftAt = TPlace{client.x() - m.left(), client.y() - m.top()};
}

void TForm::PlaceWhereLeft() {
    if (!FLeftAt || FWidget->windowState() != Qt::WindowNoState)
        return;
    // A window manager that stops managing a window puts its client area where its frame was
    // (mutter), or keeps it and takes a client place asked for as the frame's (xfwm4); shown
    // again by the client area's place, the window came up higher by its title bar. Asked for
    // by the frame's top-left corner, as for the window's first showing, every manager puts
    // the frame back where it was.
    const TPlace at = *FLeftAt;
    FLeftAt.reset();
    FWidget->setGeometry(at.Left, at.Top, FWidget->width(), FWidget->height());
    if (QWindow* window = FWidget->windowHandle())
        window->setFramePosition(QPoint(at.Left, at.Top));
}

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

namespace {
// Paints an exposure at the size the window has. A window manager that maps a window before
// it resizes it (maximizing it as it takes it on) has the window system report the mapping's
// exposure ahead of the resize: the widget would be painted at its old size, and again at the
// new one right after. The window's new size is taken into the widget first; the resize
// reported after it then changes nothing.
class TExposeAtWindowSize : public QObject {
public:
    TExposeAtWindowSize(QWindow* window, QWidget* widget) : QObject(window), FWidget(widget) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !FWidget)
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (window->isExposed() && FWidget->size() != window->size()) {
            QResizeEvent resize(window->size(), FWidget->size());
            QCoreApplication::sendEvent(window, &resize);
        }
        return false;
    }

private:
    QPointer<QWidget> FWidget;
};
} // namespace

void TForm::HandleNeeded() {
    Widget();
    if (!FWndCreated) {
        FWndCreated = true;
        Widget()->winId();
        if (QWindow* window = Widget()->windowHandle())
            new TExposeAtWindowSize(window, Widget());
        CreateWnd();
    }
}

void TForm::PlaceOnScreen() {
    if (FPosition == TPosition::poScreenCenter) {
        // The window's outer size, frame included, once it has one.
        const QSize outer = FWidget->isVisible() ? WindowOuterGeometry(FWidget).size()
                                                 : QSize(FWidth, FHeight);
        FWidget->move(CentredTopLeft(CentringMonitor(OwnerWidget(FWidget)), outer));
    } else {
        FWidget->move(FLeft, FTop);
    }
}

void TForm::Show() {
    SetVisible(true);
    // A minimized form comes back in the state it had before (maximized, say).
    if (FWidget->isMinimized()) {
        FWidget->setWindowState((FWidget->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        FWidget->show();
        AwaitManager();
        SyncGeometryFromWidget();
    }
    BringToFront();
    Application->ActivateForm(this);
}

namespace {
// Runs an action once, when a window is first on screen.
class TOnExposed : public QObject {
public:
    TOnExposed(QWindow* window, std::function<void()> action)
        : QObject(window), FAction(std::move(action)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed() && FAction) {
            window->removeEventFilter(this);
            const std::function<void()> action = std::move(FAction);
            FAction = nullptr;
            deleteLater();
            action();
        }
        return false;
    }

private:
    std::function<void()> FAction;
};
} // namespace

void TForm::BringToFront() {
    QWidget* w = Widget();
    w->raise();
    if (Application)
        Application->ActivationRequested(this);
    // A window not yet on screen (just shown, or coming back from the task bar) is activated
    // once it is there, if that is still awaited: not when the window system has activated it
    // meanwhile or the program has asked for another window since, and not when a box or
    // dialog has opened over the program, which keeps the keyboard (the window it came from
    // is given back when it closes). Asked for any later, the activation would take the
    // focus from the box for a moment.
    QWindow* window = w->windowHandle();
    if (window && w->isVisible() && !window->isExposed()) {
        if (!FActivateWhenExposed) {
            FActivateWhenExposed = true;
            new TOnExposed(window, [this] {
                FActivateWhenExposed = false;
                if (!Application || Application->PendingActivation() != this ||
                    Widget()->isActiveWindow())
                    return;
                if (Application->ModalLevel() > 0 && Application->ModalForm() != this)
                    return;
                Widget()->activateWindow();
            });
        }
        return;
    }
    w->activateWindow();
}

bool TForm::Active() const { return Application && Application->ActiveForm() == this; }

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


void TForm::SetModalResult(TModalResult value) {
    FModalResult = value;
    if (value != mrNone)
        if (FModalLoop)
            FModalLoop->quit();
}

TModalResult TForm::ShowModal() {
    if (FModal || (FWidget && FWidget->isVisible()))
        throw EInvalidOperation("Cannot make a visible window modal");
    TForm* previous = Application->ActiveForm();
    QWidget* w = Widget();
    FModal = true;
    ApplyWindowFlags();
    w->setWindowModality(Qt::ApplicationModal);
    if (previous && previous != this && previous->WidgetMade())
        SetTransientOwner(w, previous->Widget());
    FModalResult = mrNone;
    Application->EnterModal(this);
    SetVisible(true);
    BringToFront();
    if (OnActivate)
        SafeCall([this] { OnActivate(this); });

    QEventLoop loop;
    FModalLoop = &loop;
    if (Application->ModalFormHook) {
        auto hook = Application->ModalFormHook;
        QTimer::singleShot(0, &loop, [this, hook] { SafeCall([&] { hook(this); }); });
    }
    if (FModalResult == mrNone && !Application->Terminated())
        loop.exec();
    FModalLoop = nullptr;

    const TModalResult result = FModalResult;
    RememberPlace();
    w->hide();
    FVisible = false;
    w->setWindowModality(Qt::NonModal);
    FModal = false;
    ApplyWindowFlags();
    Application->LeaveModal(previous);
    if (previous && previous->WidgetMade() && previous->Widget()->isVisible())
        previous->BringToFront();
    return result;
}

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
        (Name == "Left" ? FNormalLeft : FNormalTop) = Value.AsInt();
        Widget()->move(FLeft, FTop);
    } else if (Name == "Width" || Name == "Height") {
        QWidget* w = Widget();
        const QMargins m = WindowFrameExtents(w);
        if (Name == "Width") {
            FWidth = FNormalWidth = Value.AsInt();
            w->resize(FWidth - m.left() - m.right(), w->height());
        } else {
            FHeight = FNormalHeight = Value.AsInt();
            w->resize(w->width(), FHeight - m.top() - m.bottom());
        }
    } else if (Name == "BorderStyle") {
        const std::string& v = Value.AsString();
        SetBorderStyle(v == "bsDialog"   ? TBorderStyle::bsDialog
                       : v == "bsSingle" ? TBorderStyle::bsSingle
                       : v == "bsNone"   ? TBorderStyle::bsNone
                                         : TBorderStyle::bsSizeable);
    } else if (Name == "BorderIcons") {
        unsigned icons = 0;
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
        auto h = Handler.Close;
        OnClose = [h](TObject* s, TCloseAction& a) {
            int v = static_cast<int>(a);
            h(s, v);
            a = static_cast<TCloseAction>(v);
        };
    } else
        TWinControl::SetDesignEvent(Name, Handler);
}
