// SPDX-License-Identifier: MIT
#pragma once
// A form: a top-level window with its design, its window state and its modal loop.

#include "platform/forms/Controls.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <map>
#include <optional>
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
    // The title bar offers minimising (a dialog frame never does).
    bool HasMinimizeBox() const;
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
    // Readies a form that has not been shown yet for its first showing, which then waits for
    // less: its windows made (not shown), its frame asked of the window manager without
    // waiting for the answer, and for a form shown maximized the buffer its window is drawn
    // in made at the size of the screen's work area, and touched. Nothing once shown.
    void PrepareShowing();
    // The outer size the form will most likely have shown maximized, before it is: the work
    // area of its screen, which a window manager's maximized frame covers; with the device
    // pixels per pixel there. False without a screen.
    bool MaximizedSizeAhead(int& Width, int& Height, double& Scale);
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
    TForm* AsForm() override { return this; }
    // The form whose top-level window holds the widget; nullptr for none.
    static TForm* OfWidget(QWidget* w);
    void SyncGeometryFromWidget();
    // The window manager minimised a form that has no minimise box: it comes straight back.
    void RefuseMinimize();
    // The window manager changed the window's frame.
    void FrameExtentsChanged() { SyncGeometryFromWidget(); }
    // Back to the bounds of the normal state, outer size and place (after a restore).
    void ApplyNormalBounds();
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
    // Checks the restore again after Delay ms; a later call moves the check.
    void CheckRestoreAfter(int Delay);
    void PlaceOnScreen();
    // Records where the frame is as the window is hidden; places the window there again as it
    // is shown.
    void RememberPlace();
    void PlaceWhereLeft();
    // Just shown maximized: waits for the window manager to have made the window.
    void AwaitManager();
    // Before the first showing maximized: the client area of the normal bounds by the frame
    // the window manager will give.
    void FitNormalBoundsToFrame();
    void CreateChildWindows(TWinControl* parent);
    // The form's window and those of its controls, made once (not shown).
    void MakeWindows();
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
    bool FActivateWhenExposed = false;
    class QEventLoop* FModalLoop = nullptr; // the loop ShowModal runs, while it runs
    bool FShownOnce = false;
    bool FChildrenCreated = false;
    bool FPrepared = false; // PrepareShowing has run
    bool FDestroying = false;
    bool FDestroyHandled = false;
    int FDesignClientWidth = -1, FDesignClientHeight = -1;
    // Outer bounds in the normal state: the design's, then where the user left it.
    int FNormalLeft = 0, FNormalTop = 0, FNormalWidth = -1, FNormalHeight = -1;
    // The frame's top-left corner when the window was last hidden in its normal state.
    struct TPlace {
        int Left, Top;
    };
    std::optional<TPlace> FLeftAt;
    bool FRestoring = false;
    int FRestoreRequests = 0;
    class QTimer* FRestoreTimer = nullptr;
    friend class TFormWidget;
};
