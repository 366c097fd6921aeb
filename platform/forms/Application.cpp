// SPDX-License-Identifier: MIT
#include "platform/forms/Application.h"

#include "platform/controls/StdCtrls.h"
#include "platform/forms/Cursors.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Trace.h"
#include "platform/graphics/PaintWait.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

TApplication* Application = nullptr;

namespace {

// Activation by the user: a press into a form that is not the active one enters it first.
class TActivationFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto t = event->type();
        if (!Application || !watched->isWidgetType())
            return false;
        // The window system's own release of a click already replayed: the click has happened.
        if (t == QEvent::MouseButtonRelease && event->spontaneous() && FReplayed == watched &&
            static_cast<QMouseEvent*>(event)->button() == FReplayedButton) {
            FReplayed = nullptr;
            return true;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
            t != QEvent::KeyPress)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        TForm* form = TForm::OfWidget(widget);
        if (!form)
            return false;
        if (t != QEvent::KeyPress && TraceEnabled()) {
            // Once per press, though it passes on to the parents of a widget that ignores it.
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->timestamp() != FTracedPress) {
                FTracedPress = me->timestamp();
                const QPoint p = me->globalPosition().toPoint();
                Trace("press " + form->Name() + " " + std::to_string(p.x()) + " " +
                      std::to_string(p.y()));
            }
        }
        // Handlers read the outer size: the one in force now, though the frame changed
        // without a resize (a window manager's border coming or going with maximizing).
        form->SyncGeometryFromWidget();
        if (t == QEvent::KeyPress) {
            Application->KeyPressed(form);
            return false;
        }
        auto* me = static_cast<QMouseEvent*>(event);
        const int runs = Application->ModalRuns();
        QPointer<QWidget> target(widget);
        if (!Application->FormPressed(form))
            return false;
        FReplayed = nullptr;
        if (Application->ModalRuns() == runs || !target)
            return false;
        // Entering raised a box, whose loop may have taken the button's release: the click
        // is played out now, press and release, and the window system's release, should it
        // still come, is dropped. A press that the window system counts as the second of a
        // double-click (the same spot as a click just before, into another form) is played
        // out as the click it is for the form it enters.
        QMouseEvent press(QEvent::MouseButtonPress, me->position(), me->scenePosition(),
                          me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        QMouseEvent release(QEvent::MouseButtonRelease, me->position(), me->scenePosition(),
                            me->globalPosition(), me->button(), Qt::NoButton, me->modifiers());
        FReplayed = target;
        FReplayedButton = me->button();
        QCoreApplication::sendEvent(target, &press);
        if (target)
            QCoreApplication::sendEvent(target, &release);
        return true;
    }

private:
    QPointer<QWidget> FReplayed;
    Qt::MouseButton FReplayedButton = Qt::NoButton;
    quint64 FTracedPress = 0;
};

// While the user's input is held (a picture decoding behind a paint), a press or release on
// the main form's Close goes through all the same: the program can always be ended.
bool EndsProgram(QObject* window, QEvent* event) {
    const auto t = event->type();
    if ((t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease) || !Application)
        return false;
    TForm* main = Application->MainForm();
    if (!main || !main->WidgetMade() || main->Widget()->windowHandle() != window)
        return false;
    QWidget* top = main->Widget();
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (QWidget* w = top->childAt(at); w && w != top; w = w->parentWidget())
        if (const auto* button = dynamic_cast<TBitBtn*>(TControl::OfWidget(w)))
            return button->Kind() == TBitBtnKind::bkClose;
    return false;
}

// Where the pointer is, for a window-system activation of a form: on its client area, on the
// frame the window manager drew around it (a title-bar click reaches the manager only), or
// elsewhere; and whether a mouse button is held. Read from the X server now; off X11,
// elsewhere and no button.
struct TPointerNow {
    TActivation::TPointer Place = TActivation::TPointer::Elsewhere;
    bool Held = false;
};

TPointerNow PointerNow(TForm* form) {
    TPointerNow now;
    auto* app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb") || !form->WidgetMade())
        return now;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return now;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return now;
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    if (!pointer)
        return now;
    now.Held = (pointer->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
    const xcb_window_t under = pointer->child;
    const QPoint at(pointer->root_x, pointer->root_y);
    std::free(pointer);
    // The form's window as a child of the root: the manager's frame around it, or itself.
    QWidget* w = form->Widget();
    xcb_window_t top = static_cast<xcb_window_t>(w->winId());
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree)
            return now;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == screen->root || parent == XCB_WINDOW_NONE)
            break;
        top = parent;
    }
    if (under == XCB_WINDOW_NONE || under != top)
        return now;
    const QRect client(w->mapToGlobal(QPoint(0, 0)), w->size());
    now.Place = client.contains(at) ? TActivation::TPointer::Client : TActivation::TPointer::Frame;
    return now;
}

// The press a click into a window sends after the window system activated it comes at once;
// this only bounds the wait for one that never comes.
constexpr int kPressGuardMs = 1000;

} // namespace


namespace {
// The program places its windows itself (designed places, centring), which only X11 lets a
// client do: in a Wayland session it runs on the session's X11 server (Xwayland) unless the
// user has chosen a platform (QT_QPA_PLATFORM).
int gArgc = 1;
char gArg0[] = "ZRVImmag";
char gPlatformOption[] = "-platform";
char gXcb[] = "xcb";
char* gArgv[] = {gArg0, nullptr, nullptr, nullptr};

// Qt's own messages while it tries the Wayland platform (a plugin or a compositor that is not
// there) stay off standard error, which carries the program's one line.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg)
        std::_Exit(1);
}

// Shows the words in a message window through Qt's Wayland platform, where it loads and
// reaches the session's compositor, and returns once the user has closed it; shows nothing
// otherwise. Started from a menu, the user sees no standard error.
void ShowOnWayland(const std::string& caption, const char* words) {
    // Tried only where the session's compositor has its socket: the Wayland library itself
    // writes to standard error when it finds none.
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code failed;
    if (!display || !*display ||
        !std::filesystem::is_socket(display[0] == '/' || !runtime
                                        ? std::filesystem::path(display)
                                        : std::filesystem::path(runtime) / display,
                                    failed))
        return;
    const QtMessageHandler previous = qInstallMessageHandler(QuietMessageHandler);
    {
        char platforms[] = "wayland;minimal";
        int argc = 3;
        char* argv[] = {gArg0, gPlatformOption, platforms, nullptr};
        QApplication app(argc, argv);
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                            QString::fromLocal8Bit(words), QMessageBox::Ok);
            // Recorded once the compositor shows the window.
            QTimer seen;
            QObject::connect(&seen, &QTimer::timeout, &box, [&] {
                if (box.windowHandle() && box.windowHandle()->isExposed()) {
                    Trace("notice shown");
                    seen.stop();
                }
            });
            seen.start(50);
            box.exec();
        }
    }
    qInstallMessageHandler(previous);
}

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

TApplication::TApplication() : TComponent(nullptr) {
    Application = this;
    SetErrorReporter([this](std::exception_ptr e) { HandleException(std::move(e)); });
}

TApplication::~TApplication() {
    DestroyComponents();
    // The Qt application may outlive this object (tests make one application object each).
    delete FActivationFilter;
    if (Application == this) {
        Application = nullptr;
        SetErrorReporter(nullptr);
    }
}

bool TApplication::Initialize() {
    // Blocks of 4 MiB and more (a photograph file's bytes) are mapped on their own and given
    // back to the system when freed. By default the C library raises that bound to the size
    // of the first such block freed, after which each file read stays in the heap once freed:
    // resident some 9 MiB more after a few steps through 24-megapixel photographs. At 1 MiB,
    // libjpeg's buffers of a big picture were mapped afresh for every decode, and a burst of
    // steps ended twice as late.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    if (!QApplication::instance()) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const bool chosen = platform && *platform;
        const char* display = std::getenv("DISPLAY");
        const bool x11 = display && *display;
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!chosen && !x11 && wayland && *wayland) {
            const char* words = "ZRVImmag: this Wayland session offers no X11 display (DISPLAY "
                                "is not set). The program needs X11 to place its windows: "
                                "enable Xwayland in the session, or start it from an X11 "
                                "session.";
            std::fprintf(stderr, "%s\n", words);
            std::fflush(stderr);
            ShowOnWayland(FTitle.empty() ? std::string(gArg0) : FTitle, words);
            return false;
        }
        if ((!chosen || std::string(platform).rfind("xcb", 0) == 0) && !x11) {
            std::fprintf(stderr, "ZRVImmag: no display to open (DISPLAY is not set). Start it "
                                 "from a desktop session, or under xvfb-run.\n");
            return false;
        }
        gArgc = 1;
        if (!chosen) {
            gArgv[1] = gPlatformOption;
            gArgv[2] = gXcb;
            gArgc = 3;
        }
        qInstallMessageHandler(FatalMessageHandler);
        new QApplication(gArgc, gArgv);
        QApplication::setQuitOnLastWindowClosed(false);
        Trace("platform " + QGuiApplication::platformName().toStdString());
    }
    if (!FActivationFilter) {
        FActivationFilter = new TActivationFilter(qApp);
        qApp->installEventFilter(FActivationFilter);
        SetInputHoldPass(EndsProgram);
        PaintAfterPendingInput();
    }
    LoadResourceCursors();
    return true;
}

void TApplication::SetIcon(const std::string& resource) {
    const QPixmap picture(QString::fromStdString(resource));
    if (picture.isNull())
        throw EInvalidGraphic("Picture " + resource + " not found");
    QApplication::setWindowIcon(QIcon(picture));
}

bool TApplication::StartUp(const std::function<void()>& steps, const std::string& moduleName) {
    auto report = [&](const Exception& e) {
        // Nothing is dispatched yet: the run-time library's own box.
        MessageBox(ApplicationErrorText(e, moduleName, &e), "Application Error", TMsgBoxIcon::Stop);
        return false;
    };
    try {
        steps();
        return true;
    } catch (const Exception& e) {
        return report(e);
    } catch (const std::bad_alloc&) {
        return report(EOutOfMemory());
    } catch (const std::exception& e) {
        return report(Exception(e.what()));
    } catch (...) {
        return report(Exception("Unknown error"));
    }
}

void TApplication::FormCreated(TForm* form) {
    FForms.push_back(form);
    if (!FMainForm) {
        FMainForm = form;
        form->HandleNeeded();
    }
}

void TApplication::FormDestroyed(TForm* form) {
    FActivation.Gone(form);
    if (FAwaited == form)
        FAwaited = nullptr;
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (FMainForm == form)
        FMainForm = nullptr;
}

void TApplication::ShowMainForm() {
    if (FMainForm && !FMainForm->Visible())
        FMainForm->Show();
}

void TApplication::Run() {
    if (!FMainForm)
        return;
    ShowMainForm();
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

TForm* TApplication::FormOf(TActivation::TFormId id) const {
    const auto it = std::find(FForms.begin(), FForms.end(), id);
    return it == FForms.end() ? nullptr : *it;
}

namespace {
std::string NameOf(const TForm* form) { return form ? form->Name() : std::string("-"); }
} // namespace

void TApplication::Apply(const TActivation::TResult& result) {
    switch (result.Action) {
    case TActivation::TAction::None:
        break;
    case TActivation::TAction::BringModalToFront:
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
        break;
    case TActivation::TAction::AskAgain:
        if (TForm* form = FormOf(result.Target);
            form && form->WidgetMade() && form->Widget()->isVisible()) {
            Trace("ask-again " + form->Name());
            form->Widget()->raise();
            form->Widget()->activateWindow();
        }
        break;
    case TActivation::TAction::AwaitPress:
        FAwaited = FormOf(result.Target);
        if (!FPressGuard) {
            FPressGuard = new QTimer(qApp);
            FPressGuard->setSingleShot(true);
            QObject::connect(FPressGuard, &QTimer::timeout, qApp, [this] { PressGuardExpired(); });
        }
        FPressGuard->start(kPressGuardMs);
        break;
    }
    if (TForm* form = FormOf(result.Entered)) {
        Trace("activate " + form->Name());
        if (form->OnActivate)
            SafeCall([form] { form->OnActivate(form); });
    }
}

void TApplication::PressGuardExpired() {
    TForm* form = FAwaited;
    FAwaited = nullptr;
    if (!form)
        return;
    const bool still = form->WidgetMade() && form->Widget()->isActiveWindow();
    Trace("press-awaited " + form->Name() + (still ? " still" : ""));
    Apply(FActivation.PressAwaited(form, still));
}

void TApplication::ActivateForm(TForm* form) {
    if (!form)
        return;
    Trace("show " + form->Name());
    Apply(FActivation.Show(form));
}

void TApplication::WindowSystemActivated(TForm* form) {
    const TPointerNow pointer = PointerNow(form);
    const char* place = pointer.Place == TActivation::TPointer::Client  ? " client"
                        : pointer.Place == TActivation::TPointer::Frame ? " frame"
                                                                        : "";
    Trace("focus " + form->Name() + place + (pointer.Held ? " held" : ""));
    Apply(FActivation.Focus(form, pointer.Place, pointer.Held));
}

void TApplication::ActivationRequested(TForm* form) {
    // A window that is already the active one gets no activation back.
    const bool already = form->WidgetMade() && form->Widget()->isActiveWindow();
    if (!already)
        Trace("request " + form->Name());
    FActivation.Requested(form, already);
}

bool TApplication::FormPressed(TForm* form) {
    const TActivation::TResult result = FActivation.Press(form);
    Apply(result);
    return result.Entered == form;
}

void TApplication::KeyPressed(TForm* form) {
    // Traced each time it passes on to a parent too: the rules take it as often as it comes.
    Trace("key " + form->Name());
    FActivation.Key();
}

void TApplication::EnterModal(TForm* dialog) {
    ++FModalRuns;
    Trace("modal " + NameOf(dialog));
    FActivation.ModalEnter(dialog);
}

void TApplication::LeaveModal(TForm* back) {
    Trace("modal-end " + NameOf(back));
    FActivation.ModalLeave(back);
}

void TApplication::HandleException(std::exception_ptr e) {
    if (TControl* c = TControl::CaptureControl()) {
        TControl::SetCaptureControl(nullptr);
        c->CancelMode();
    }
    if (QWidget* g = QWidget::mouseGrabber())
        g->releaseMouse();
    try {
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
