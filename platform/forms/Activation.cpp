// SPDX-License-Identifier: MIT
#include "platform/forms/Activation.h"

#include <algorithm>

TActivation::TResult TActivation::Enter(TFormId form) {
    TResult r;
    if (!form || FActive == form)
        return r;
    FActive = form;
    r.Entered = form;
    return r;
}

void TActivation::UserActed() {
    FRequested.clear();
    FLastRequested = nullptr;
    FGivenBack = nullptr;
    FAwaiting = nullptr;
    FAwaitingGivenBack = nullptr;
}

TActivation::TResult TActivation::Show(TFormId form) {
    if (FGivenBack != form)
        FGivenBack = nullptr;
    FAwaiting = nullptr;
    return Enter(form);
}

void TActivation::Requested(TFormId form, bool alreadyActive) {
    if (!form || alreadyActive)
        return;
    if (FGivenBack != form)
        FGivenBack = nullptr;
    FRequested.insert(form);
    FLastRequested = form;
    FAskedAgain = false;
}

TActivation::TResult TActivation::Focus(TFormId form, TPointer pointer, bool buttonHeld) {
    TResult r;
    // 1. The echo of the program's own request.
    if (FRequested.erase(form) != 0)
        return r;
    // 2. A modal box or dialog holds the other windows.
    if (!FModal.empty()) {
        if (form != FModal.back())
            r.Action = TAction::BringModalToFront;
        return r;
    }
    const bool clicked = buttonHeld || pointer == TPointer::Frame;
    // 3. The manager's hand-over after a box closed.
    const TFormId givenBack = FGivenBack;
    FGivenBack = nullptr;
    if (givenBack && form != givenBack && !clicked && pointer != TPointer::Client) {
        r.Action = TAction::AskAgain;
        r.Target = givenBack;
        return r;
    }
    // 4. The manager's choice while a request of the program is on its way.
    if (!FRequested.empty() && !clicked && pointer != TPointer::Client) {
        if (!FAskedAgain && FLastRequested && FRequested.count(FLastRequested) != 0) {
            FAskedAgain = true;
            r.Action = TAction::AskAgain;
            r.Target = FLastRequested;
        }
        return r;
    }
    if (clicked) {
        FRequested.clear();
        FLastRequested = nullptr;
    }
    // 5. Back to the active form.
    if (form == FActive)
        return r;
    // 6. A click into the window: its press enters the form.
    if (pointer == TPointer::Client) {
        FAwaiting = form;
        FAwaitingGivenBack = !clicked && givenBack != form ? givenBack : nullptr;
        r.Action = TAction::AwaitPress;
        r.Target = form;
        return r;
    }
    // 7. A click on the title bar, a keyboard switch.
    FAwaiting = nullptr;
    return Enter(form);
}

TActivation::TResult TActivation::Press(TFormId form) {
    UserActed();
    if (!FModal.empty() && form != FModal.back())
        return {};
    return Enter(form);
}

void TActivation::Key() { UserActed(); }

void TActivation::ModalEnter(TFormId dialog) {
    FModal.push_back(dialog);
    FAwaiting = nullptr;
    FGivenBack = nullptr;
    // A dialog is the active form while it is shown; it runs its own entering.
    if (dialog)
        FActive = dialog;
}

void TActivation::ModalLeave(TFormId back) {
    if (!FModal.empty())
        FModal.pop_back();
    FActive = back;
    FGivenBack = back;
    FAwaiting = nullptr;
}

TActivation::TResult TActivation::PressAwaited(TFormId form, bool stillActive) {
    if (FAwaiting != form || !form)
        return {};
    FAwaiting = nullptr;
    const TFormId givenBack = FAwaitingGivenBack;
    FAwaitingGivenBack = nullptr;
    if (!stillActive || !FModal.empty())
        return {};
    TResult r;
    // No click after all: the manager's hand-over (rule 3) or its choice on the way (rule 4).
    if (givenBack && FActive == givenBack) {
        r.Action = TAction::AskAgain;
        r.Target = givenBack;
        return r;
    }
    if (!FRequested.empty()) {
        if (!FAskedAgain && FLastRequested && FRequested.count(FLastRequested) != 0) {
            FAskedAgain = true;
            r.Action = TAction::AskAgain;
            r.Target = FLastRequested;
        }
        return r;
    }
    return Enter(form);
}

void TActivation::Gone(TFormId form) {
    FRequested.erase(form);
    if (FLastRequested == form)
        FLastRequested = nullptr;
    if (FGivenBack == form)
        FGivenBack = nullptr;
    if (FAwaiting == form)
        FAwaiting = nullptr;
    if (FAwaitingGivenBack == form)
        FAwaitingGivenBack = nullptr;
    if (FActive == form)
        FActive = nullptr;
    FModal.erase(std::remove(FModal.begin(), FModal.end(), form), FModal.end());
}
