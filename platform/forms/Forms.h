#pragma once
// Forms, the application object and the screen.

#include "platform/forms/Controls.h"
#include "platform/rtl/SysUtils.h"

#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TPosition { poDesigned, poScreenCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    // DesignResource names the stored design (":/app/Direct.form"); empty for none.
    TForm(TComponent* AOwner, std::string DesignResource);
    ~TForm() override;
    // Runs OnDestroy while the whole form still exists.
    void BeforeDestruction() override;

    // Reads the design, binds fields and handlers, then runs OnCreate. Called once by
    // TApplication::CreateForm after the global reference is set.
    void InitializeForm();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void SetCaption(const std::string& value) override;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    unsigned BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(unsigned value);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }

    // Width and Height are the outer size (frame included); the client size excludes it.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool value) override;

    void Show();
    void Hide() { SetVisible(false); }
    void Close();
    void BringToFront();
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    bool Modal() const { return FModal; }
    // The layer's active form is this one.
    bool Active() const;
    TControl* ActiveControl() const;
    // Moves the focus to the next or previous tab stop.
    void SelectNext(bool forward);

    void HandleNeeded() override;
    void SetDesignProperty(const std::string& Name, const TDesignValue& Value) override;
    void SetDesignEvent(const std::string& Name, const TDesignHandler& Handler) override;
    bool KeyDown(int Key, TShiftState Shift) override;

    // Layer internals.
    void SyncGeometryFromWidget();
    bool CloseRequested();

protected:
    template <class T> void Field(const std::string& name, T*& field) {
        FFieldBinders[name] = [&field, name](TComponent* c) {
            field = dynamic_cast<T*>(c);
            if (!field)
                throw EInvalidOperation("Field " + name + " has the wrong class");
        };
    }
    void Handler(const std::string& name, TNotifyEvent h) { FNotifyHandlers[name] = std::move(h); }
    void Handler(const std::string& name, TMouseEvent h) { FMouseHandlers[name] = std::move(h); }
    void Handler(const std::string& name, TCloseEvent h) { FCloseHandlers[name] = std::move(h); }
    QWidget* CreateWidget() override;

private:
    friend class TDesignLoader;
    friend class TApplication;
    friend class TControl;
    void ApplyWindowFlags();
    void PlaceOnScreen();
    void CreateChildWindows(TWinControl* parent);
    std::string FDesignResource;
    std::map<std::string, std::function<void(TComponent*)>> FFieldBinders;
    std::map<std::string, TNotifyEvent> FNotifyHandlers;
    std::map<std::string, TMouseEvent> FMouseHandlers;
    std::map<std::string, TCloseEvent> FCloseHandlers;
    TBorderStyle FBorderStyle = TBorderStyle::bsSizeable;
    unsigned FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TWindowState FWindowState = TWindowState::wsNormal;
    TPosition FPosition = TPosition::poDesigned;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    class QEventLoop* FModalLoop = nullptr; // the loop ShowModal runs, while it runs
    bool FShownOnce = false;
    bool FChildrenCreated = false;
    bool FDestroying = false;
    bool FDestroyHandled = false;
    int FDesignClientWidth = -1, FDesignClientHeight = -1;
};

enum class TMsgBoxIcon { None, Stop };

// What a test sees of an open message box.
struct TMessageBoxInfo {
    std::string Caption;
    std::string Text;
    TMsgBoxIcon Icon = TMsgBoxIcon::None;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Makes the process's event machinery; returns false (after a message on standard error)
    // when no display can be opened.
    bool Initialize();

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }

    template <class T> void CreateForm(T*& Reference) {
        T* form = new T(this);
        Reference = form;
        try {
            form->InitializeForm();
        } catch (...) {
            Reference = nullptr;
            form->BeforeDestruction();
            delete form;
            throw;
        }
        FormCreated(form);
    }

    TForm* MainForm() const { return FMainForm; }
    // Shows the main form (start-up errors can still escape it).
    void ShowMainForm();
    // Shows the main form if not yet shown and dispatches events until the application is
    // told to end; then destroys every form.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();

    // The default error report.
    void HandleException(std::exception_ptr e);
    void ShowException(const Exception& e);

    // Activation belongs to the layer: the form the user last entered.
    TForm* ActiveForm() const { return FActiveForm; }
    void ActivateForm(TForm* form);
    // Makes the form active again without counting as entering it (after a modal box).
    void RestoreActiveForm(TForm* form) { FActiveForm = form; }
    int ModalLevel() const { return FModalLevel; }

    // Test hooks: called inside the modal loop of a message box or a modal form, just after
    // it opened. A message-box hook answers the box by returning; a modal-form hook may act
    // on the form and must end its loop (SetModalResult or Close).
    std::function<void(const TMessageBoxInfo&)> MessageBoxHook;
    std::function<void(TForm*)> ModalFormHook;

    // Layer internals.
    void EnterModal() { ++FModalLevel; }
    void LeaveModal();
    // The window system activated a form's window: counts as entering it, unless it only
    // follows a modal box closing (the window system then picks a window of its own).
    void WindowSystemActivated(TForm* form);
    void UserInput() { FAfterModal = false; }
    // The layer asked the window system to activate the form's window; the activation that
    // comes back is its echo, not the user's.
    void ActivationRequested(TForm* form) { FRequested.insert(form); }
    void FormDestroyed(TForm* form);

private:
    void FormCreated(TForm* form);
    std::string FTitle;
    TForm* FMainForm = nullptr;
    TForm* FActiveForm = nullptr;
    bool FTerminated = false;
    bool FRunning = false;
    bool FAfterModal = false;
    class QObject* FActivationFilter = nullptr;
    std::set<TForm*> FRequested;
    int FModalLevel = 0;
    std::vector<TForm*> FForms;
};

extern TApplication* Application;

// Runs code that came in from an event; an escaping error goes to the default error report.
void SafeCall(const std::function<void()>& fn);

// The message box: caption, text, an icon or none, one OK button, centred on the screen, modal.
void MessageBox(const std::string& Text, const std::string& Caption, TMsgBoxIcon Icon);

// The screen: its size and the pointer shown over every window.
class TScreen {
public:
    int Width() const;
    int Height() const;
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

private:
    TCursor FCursor = crDefault;
};
TScreen* Screen();
