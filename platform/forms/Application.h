// SPDX-License-Identifier: MIT
#pragma once
// The application object: the forms it owns, the event loop, activation and the default
// error report.

#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/rtl/SysUtils.h"

#include <exception>
#include <functional>
#include <set>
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
    void EnterModal() {
        ++FModalLevel;
        ++FModalRuns;
    }
    void LeaveModal() { --FModalLevel; }
    // How many modal loops have opened so far: tells whether a handler ran one.
    int ModalRuns() const { return FModalRuns; }
    // The window system activated a form's window: counts as entering it, unless it is the
    // echo of an activation the layer asked for (handing it back to a box's owner, say).
    void WindowSystemActivated(TForm* form);
    // The layer asked the window system to activate the form's window; the activation that
    // comes back is its echo, not the user's.
    void ActivationRequested(TForm* form);
    // A press reached a form: activations the layer asked for and the window system never
    // answered (the manager refused them) are forgotten.
    void UserPressed() {
        FRequested.clear();
        FLastRequested = nullptr;
    }
    void FormDestroyed(TForm* form);

private:
    void FormCreated(TForm* form);
    std::string FTitle;
    TForm* FMainForm = nullptr;
    TForm* FActiveForm = nullptr;
    bool FTerminated = false;
    bool FRunning = false;
    class QObject* FActivationFilter = nullptr;
    std::set<TForm*> FRequested;
    TForm* FLastRequested = nullptr;
    bool FAskedAgain = false;
    int FModalLevel = 0;
    int FModalRuns = 0;
    std::vector<TForm*> FForms;
};

extern TApplication* Application;

