// SPDX-License-Identifier: MIT
#pragma once
// The program's four windows made as at start-up, the chooser shown, and the interval dialog
// opened modally from the test.

#include "app/Direct.h"
#include "dialogs/About.h"
#include "dialogs/Opzioni.h"
#include "viewer/FImagini.h"

#include "support/Harness.h"

#include <gtest/gtest.h>

#include <functional>

inline constexpr uint32_t kUntouched = 12345; // ms; an interval no step ever writes

struct OpzioniTest : ::testing::Test {
    THarness h;

    void SetUp() override {
        h.App().SetTitle("ZRV Pictavo 1.0");
        h.App().CreateForm(FormApri);
        h.App().CreateForm(FormImages);
        h.App().CreateForm(FormOpzioni);
        h.App().CreateForm(AboutBox);
        h.App().ShowMainForm();
    }

    TSpinButton* Spin() const { return FormOpzioni->SpinButton1; }
    TEdit* Edit() const { return FormOpzioni->Edit1; }
    uint32_t Interval() const { return FormImages->Timer1->Interval(); }

    // Points on each arrow, and one off the control (client pixels of the spin button).
    static constexpr int kX = 8, kUpY = 4, kDownY = 15, kOffY = 40;
    int ArrowY(TSpinArrow a) const { return a == TSpinArrow::Up ? kUpY : kDownY; }
    void ClickArrow(TSpinArrow a) { h.Click(Spin(), TMouseButton::mbLeft, kX, ArrowY(a)); }

    // Opens the dialog modally and acts inside it once the window system has made it the
    // active window; OK closes it if left open.
    TModalResult Open(const std::function<void()>& act) {
        h.OnModal = [this, act](TForm*) {
            h.Process();
            act();
        };
        return FormOpzioni->ShowModal();
    }
};
