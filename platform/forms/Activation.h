// SPDX-License-Identifier: MIT
#pragma once
// Which form is active, and when a form is entered (its OnActivate runs).
//
// The forms' windows are activated by three parties: the user (a click into a window, a click
// on its title bar, a keyboard switch), the program (showing a form, bringing one to the
// front, giving a window back when a box closes) and the window manager on its own account
// (handing the focus to some window of the program as a box goes away). Only the user's acts
// and the program's showing enter a form; the window manager's echoes and hand-overs do not.
// This class takes the events in the order they arrive and decides; it holds no windows, so
// it can be fed recorded sequences.
//
// Inputs:
//   Show(f)          the program shows f (or brings it up as if shown): f is entered
//   Requested(f)     the program asked the window system to activate f's window
//   Focus(f, ...)    the window system activated f's window; with where the pointer is (on
//                    f's client area, on the frame the manager drew around it, elsewhere)
//                    and whether a mouse button is held
//   Press(f)         a mouse press reached f's client area
//   Key()            a key press reached the program
//   ModalEnter(m)    a modal dialog m (or, with none, a message box) opens
//   ModalLeave(b)    it closed; b is the form that was active before, active again
//   PressAwaited(f)  the press a focus announced did not come (a guard, see below)
//
// Rules, in the order they are tried for a window-system activation of f:
//   1. The echo of the program's own request for f is no act at all.
//   2. While a modal box or dialog is shown, no other form takes the activation: the box is
//      brought to the front instead (the chooser takes no input while the about box is open).
//   3. Right after a box or dialog closes, the program gives the window it came from back.
//      Some managers then focus another window (icewm: the one clicked during the box). The
//      first such activation, with no input from the user in between, is the user's only if
//      it comes from a click on that window: a button held, or the pointer on its frame (the
//      title bar), or on its client area and the press follows. Otherwise it is a hand-over,
//      answered by asking for the given-back window again.
//   4. While a request of the program is unanswered, an activation of another window that
//      comes from no click (as in 3) is the manager's choice on the way: the request is asked
//      once more.
//   5. The window of the active form: nothing (switching to another program and back).
//   6. The pointer over f's client area: the activation comes from a click whose press is on
//      its way; the press enters f, so that a click on a button of an inactive window enters
//      the window first and then does what the button does. If no press comes (a keyboard
//      switch while the pointer rests there), f is entered when the guard says so; after a
//      box closed (rule 3) it is the manager's hand-over then.
//   7. Otherwise (a click on the title bar, a keyboard switch): f is entered.
// A press into a form other than the active one enters it, unless a modal box or dialog is
// shown and the form is not that dialog. A press or key is the user's act: it ends every
// request, hand-over and awaited press before it.
//
// What is entered, in the program's walks:
//   "Apri" shows the viewer                                   viewer entered
//   a click into the inactive viewer (a toolbar button too)    viewer entered, then the click
//   "Seleziona directory" shows the chooser again              chooser entered (it has no
//                                                             OnActivate: nothing restarts)
//   a box or the interval dialog closes                        nothing entered: the form it
//                                                             came from is active again
//   the about box closes after a click on the viewer           nothing entered, chooser active
//   switching to another program and back                      nothing entered
//
// The only time in these rules is rule 6's guard: the wait for the press that an activation
// on the client area announced is bounded (the program's guard is 1 s; the press of a real
// click comes at once). Ending without the press, the activation counts as a keyboard switch
// (entered) or, after a box closed or while a request is on its way, as the manager's (the
// window asked for is asked for again).

#include <set>
#include <string>
#include <vector>

class TActivation {
public:
    // Any value that names a form for its whole life; nullptr is no form.
    using TFormId = const void*;

    // What the program has to do after an input.
    enum class TAction {
        None,
        BringModalToFront, // raise and activate the modal box or dialog on top
        AskAgain,          // raise and activate Target's window once more
        AwaitPress,        // arm the guard for the press Target's activation announced
    };
    struct TResult {
        TFormId Entered = nullptr; // the form entered (its OnActivate runs), or none
        TAction Action = TAction::None;
        TFormId Target = nullptr;
    };

    TFormId Active() const { return FActive; }
    int ModalLevel() const { return static_cast<int>(FModal.size()); }
    // The modal dialog on top, nullptr for a message box or none.
    TFormId ModalForm() const { return FModal.empty() ? nullptr : FModal.back(); }
    // The form the program last asked the window system to activate, while that request is
    // unanswered and no input of the user has come since; nullptr otherwise.
    TFormId Pending() const {
        return FLastRequested && FRequested.count(FLastRequested) != 0 ? FLastRequested : nullptr;
    }

    TResult Show(TFormId form);
    // alreadyActive: the window is the active one already, so no activation comes back.
    void Requested(TFormId form, bool alreadyActive);
    enum class TPointer { Elsewhere, Frame, Client };
    TResult Focus(TFormId form, TPointer pointer, bool buttonHeld);
    TResult Press(TFormId form);
    void Key();
    void ModalEnter(TFormId dialog);
    void ModalLeave(TFormId back);
    // stillActive: the form's window is still the window system's active one.
    TResult PressAwaited(TFormId form, bool stillActive);
    // Makes a form the active one without entering it.
    void Restore(TFormId form) { FActive = form; }
    void Gone(TFormId form);

private:
    TResult Enter(TFormId form);
    void UserActed();

    TFormId FActive = nullptr;
    std::vector<TFormId> FModal;
    std::set<TFormId> FRequested;
    TFormId FLastRequested = nullptr;
    bool FAskedAgain = false;
    TFormId FGivenBack = nullptr;
    TFormId FAwaiting = nullptr;
    // The window given back when the awaited press was announced (rule 3), or none.
    TFormId FAwaitingGivenBack = nullptr;
};
