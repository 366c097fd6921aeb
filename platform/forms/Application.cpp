#include "platform/forms/Application.h"

#include "platform/forms/Cursors.h"
#include "platform/forms/ErrorBoundary.h"
#include "platform/forms/MessageBox.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

TApplication* Application = nullptr;

namespace {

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
            TForm* form = TForm::OfWidget(static_cast<QWidget*>(watched));
            if (form && Application && Application->ActiveForm() != form &&
                (Application->ModalLevel() == 0 || form->Modal()))
                Application->ActivateForm(form);
        }
        return false;
    }
};

// Maximized: the window manager's maximize where there is one; where there is none (a bare

} // namespace


namespace {
int gArgc = 1;
char gArg0[] = "ZRVImmag";
char* gArgv[] = {gArg0, nullptr};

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
        const bool wantsX = !platform || !*platform || std::string(platform).rfind("xcb", 0) == 0;
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wantsX && (!display || !*display) && (!wayland || !*wayland)) {
            std::fprintf(stderr, "ZRVImmag: no display to open (DISPLAY is not set). Start it "
                                 "from a desktop session, or under xvfb-run.\n");
            return false;
        }
        qInstallMessageHandler(FatalMessageHandler);
        new QApplication(gArgc, gArgv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (!FActivationFilter) {
        FActivationFilter = new TActivationFilter(qApp);
        qApp->installEventFilter(FActivationFilter);
    }
    LoadResourceCursors();
    return true;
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
    if (form->OnActivate)
        SafeCall([form] { form->OnActivate(form); });
}

void TApplication::LeaveModal() {
    --FModalLevel;
    FAfterModal = true;
}

void TApplication::WindowSystemActivated(TForm* form) {
    if (FRequested.erase(form) != 0)
        return;
    if (FModalLevel > 0 || FAfterModal)
        return;
    ActivateForm(form);
}

void TApplication::HandleException(std::exception_ptr e) {
    if (TControl* c = TControl::CaptureControl()) {
        TControl::SetCaptureControl(nullptr);
        c->CancelMode();
    }
    if (QWidget* g = QWidget::mouseGrabber())
        g->releaseMouse();
    try {
        std::rethrow_exception(e);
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
