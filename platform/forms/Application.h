// SPDX-License-Identifier: MIT
#pragma once
// The application object: the forms it owns, the event loop, activation and the default
// error report.

#include "platform/forms/Activation.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/rtl/SysUtils.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Makes the process's event machinery; returns false (after a message on standard error)
    // when no display can be opened.
    bool Initialize();

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    // The program's picture, a built-in resource: every window carries it (task bars and
    // window switchers show it).
    void SetIcon(const std::string& Resource);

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

    // Runs the start-up steps (creating the forms, showing the main form). An error of any
    // kind escaping them is shown in the run-time library's "Application Error" box, naming
    // the module; returns false after it, and the program then ends with exit code 1.
    bool StartUp(const std::function<void()>& Steps, const std::string& ModuleName);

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

    // Activation belongs to the layer: the form the user last entered (the rules are
    // TActivation's).
    TForm* ActiveForm() const { return FormOf(FActivation.Active()); }
    // Shows the form as entered: its OnActivate runs unless it is the active form already.
    void ActivateForm(TForm* form);
    // Makes the form active again without counting as entering it.
    void RestoreActiveForm(TForm* form) { FActivation.Restore(form); }
    int ModalLevel() const { return FActivation.ModalLevel(); }
    // The modal form on top; none for a message box, or with nothing modal shown.
    TForm* ModalForm() const { return FormOf(FActivation.ModalForm()); }
    // The form whose activation the program asked for and still awaits, if any.
    TForm* PendingActivation() const { return FormOf(FActivation.Pending()); }

    // Test hooks: called inside the modal loop of a message box or a modal form, just after
    // it opened. A message-box hook answers the box by returning; a modal-form hook may act
    // on the form and must end its loop (SetModalResult or Close).
    std::function<void(const TMessageBoxInfo&)> MessageBoxHook;
    std::function<void(TForm*)> ModalFormHook;

    // Layer internals.
    // A modal dialog (nullptr: a message box) opens; the dialog is the active form meanwhile.
    void EnterModal(TForm* dialog);
    // It closed: the form that was active before is active again, not entered.
    void LeaveModal(TForm* back);
    // How many modal loops have opened so far: tells whether a handler ran one.
    int ModalRuns() const { return FModalRuns; }
    // The window system activated a form's window.
    void WindowSystemActivated(TForm* form);
    // The layer asked the window system to activate the form's window; the activation that
    // comes back is its echo, not the user's.
    void ActivationRequested(TForm* form);
    // A mouse press reached a form's client area: enters it if it is not the active form
    // (and no modal box holds it). True if it entered it.
    bool FormPressed(TForm* form);
    // A key press reached a form.
    void KeyPressed(TForm* form);
    void FormDestroyed(TForm* form);

private:
    void FormCreated(TForm* form);
    TForm* FormOf(TActivation::TFormId id) const;
    // Carries out what the activation rules decided.
    void Apply(const TActivation::TResult& result);
    std::string FTitle;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FRunning = false;
    class QObject* FActivationFilter = nullptr;
    TActivation FActivation;
    // Guards the press that a window-system activation announced.
    class QTimer* FPressGuard = nullptr;
    TForm* FAwaited = nullptr;
    void PressGuardExpired();
    int FModalRuns = 0;
    std::vector<TForm*> FForms;
};

extern TApplication* Application;

