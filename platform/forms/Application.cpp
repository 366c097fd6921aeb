// SPDX-License-Identifier: MIT
#include "platform/forms/Application.h"

#include "platform/forms/Cursors.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Trace.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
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
        // A press is the user's act: requests the window system has not answered are over.
        if (t != QEvent::KeyPress)
            Application->UserPressed();
        // Handlers read the outer size: the one in force now, though the frame changed
        // without a resize (a window manager's border coming or going with maximizing).
        form->SyncGeometryFromWidget();
        if (t == QEvent::KeyPress || Application->ActiveForm() == form ||
            (Application->ModalLevel() != 0 && !form->Modal()))
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        FReplayed = nullptr;
        const int runs = Application->ModalRuns();
        QPointer<QWidget> target(widget);
        Application->ActivateForm(form);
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

// Maximized: the window manager's maximize where there is one; where there is none (a bare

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
    if (!QApplication::instance()) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const bool chosen = platform && *platform;
        const char* display = std::getenv("DISPLAY");
        const bool x11 = display && *display;
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!chosen && !x11 && wayland && *wayland) {
            std::fprintf(stderr, "ZRVImmag: this Wayland session offers no X11 display (DISPLAY "
                                 "is not set). The program needs X11 to place its windows: "
                                 "enable Xwayland in the session, or start it from an X11 "
                                 "session.\n");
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
    FRequested.erase(form);
    if (FLastRequested == form)
        FLastRequested = nullptr;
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
    FActiveForm = form;
    Trace("activate " + form->Name());
    if (form->OnActivate)
        SafeCall([form] { form->OnActivate(form); });
}

void TApplication::WindowSystemActivated(TForm* form) {
    Trace("focus " + form->Name());
    // The echo of the layer's own request.
    if (FRequested.erase(form) != 0)
        return;
    // While a modal box or dialog is shown the other windows take no activation: the box
    // comes to the front instead.
    if (FModalLevel > 0) {
        if (!form->Modal())
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->raise();
                modal->activateWindow();
            }
        return;
    }
    // The layer has asked for another window (giving it back as a box goes): the window
    // manager's own choice on the way, some managers hand the focus to another window of the
    // program first, is not the user's.
    if (!FRequested.empty()) {
        // The request stands: asked once more, since some managers (icewm) answer the closing
        // of a box by focusing the window last clicked, after the program asked for another.
        if (FLastRequested && FRequested.count(FLastRequested) && !FAskedAgain &&
            FLastRequested->WidgetMade()) {
            FAskedAgain = true;
            FLastRequested->Widget()->raise();
            FLastRequested->Widget()->activateWindow();
        }
        return;
    }
    // A click into the window makes the window system activate it just before the press
    // arrives; the press enters the form itself, and plays its click out after any box the
    // entering raised. So the window system's activation waits briefly for it (ms), and
    // enters only if the window is still the active one then and nothing was asked for since.
    QTimer::singleShot(250, qApp, [this, form] {
        if (std::find(FForms.begin(), FForms.end(), form) != FForms.end() && FModalLevel == 0 &&
            FRequested.empty() && form->WidgetMade() && form->Widget()->isActiveWindow())
            ActivateForm(form);
    });
}

void TApplication::ActivationRequested(TForm* form) {
    // A window that is already the active one gets no activation back.
    if (form->WidgetMade() && form->Widget()->isActiveWindow())
        return;
    FRequested.insert(form);
    FLastRequested = form;
    FAskedAgain = false;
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
