// SPDX-License-Identifier: MIT
#pragma once
// The about box made as at start-up, a stand-in for the desktop's opener, and the box opened
// modally from the test.

#include "app/Direct.h"
#include "dialogs/About.h"
#include "dialogs/Opzioni.h"
#include "viewer/FImagini.h"

#include "platform/forms/Shell.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Records what the links hand to the shell and answers with a chosen result per target
// (success for any other).
struct TShellStandIn {
    std::vector<std::string> Opened;
    std::map<std::string, int> Results;
    std::vector<std::string>* Log = nullptr;

    TShellStandIn() {
        SetShellOpener([this](const std::string& target) {
            Opened.push_back(target);
            if (Log)
                Log->push_back("open " + target);
            const auto it = Results.find(target);
            return it == Results.end() ? ShellSuccess : it->second;
        });
    }
    ~TShellStandIn() { SetShellOpener(nullptr); }
    TShellStandIn(const TShellStandIn&) = delete;
    TShellStandIn& operator=(const TShellStandIn&) = delete;
};

// A plain main window standing in for the chooser, and the about box made after it as at
// start-up.
struct TAboutProgram {
    struct TMainStandIn : TForm {
        explicit TMainStandIn(TComponent* owner) : TForm(owner, "") {}
    };
    inline static TMainStandIn* Main = nullptr;

    THarness h;
    TShellStandIn shell;

    TAboutProgram() {
        h.App().SetTitle("ZRV Pictavo 1.0");
        h.App().CreateForm(Main);
        h.App().CreateForm(AboutBox);
        h.App().ShowMainForm();
    }

    TLMDSimpleLabel* Link1() const { return AboutBox->LMDSimpleLabel1; }
    TLMDSimpleLabel* Link2() const { return AboutBox->LMDSimpleLabel2; }
    std::string Mail1() const { return "mailto:" + Link1()->Caption(); }
    std::string Mail2() const { return "mailto:" + Link2()->Caption(); }

    // Opens the box modally and acts inside it; OK closes it if left open.
    TModalResult Open(const std::function<void()>& act) {
        h.OnModal = [this, act](TForm*) {
            h.Process(); // the window system activates the box
            act();
        };
        return AboutBox->ShowModal();
    }

    // True when some pixel of the control as drawn now is exactly this colour (the 1-pixel
    // underline of a link always is).
    static bool Shows(TControl* c, QColor colour) {
        const QImage img = c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == colour)
                    return true;
        return false;
    }
};

struct AboutTest : ::testing::Test, TAboutProgram {};

inline const QColor kBlue(0, 0, 255), kPurple(128, 0, 128), kGrey(128, 128, 128);
