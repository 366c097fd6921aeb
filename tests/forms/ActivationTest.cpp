// SPDX-License-Identifier: MIT
// The activation rules fed the event sequences that real window managers produced: each
// fixture is the trace of one walk of the program under one manager (recorded with
// PICTAVO_TRACE from the end-to-end cases), reduced to the lines the rules take in. Replayed,
// it must enter exactly the forms the walk enters and leave the right form active.

#include "platform/forms/Activation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TReplay {
    std::vector<std::string> Entered;
    std::vector<std::string> AskedAgain;
    std::string Active;
    int Inputs = 0;
};

// Feeds the trace's input lines to a fresh rule set; the forms are known by name.
TReplay Replay(std::istream& trace) {
    TActivation rules;
    std::map<std::string, int> forms;
    std::map<const void*, std::string> names;
    auto id = [&](const std::string& name) -> TActivation::TFormId {
        if (name == "-")
            return nullptr;
        const void* p = &forms[name];
        names[p] = name;
        return p;
    };
    TReplay out;
    auto take = [&](const TActivation::TResult& r) {
        if (r.Entered)
            out.Entered.push_back(names[r.Entered]);
        if (r.Action == TActivation::TAction::AskAgain)
            out.AskedAgain.push_back(names[r.Target]);
    };
    std::string line;
    while (std::getline(trace, line)) {
        std::istringstream in(line);
        std::string what, form, flag;
        in >> what >> form;
        bool known = true;
        if (what == "show") {
            take(rules.Show(id(form)));
        } else if (what == "request") {
            rules.Requested(id(form), false);
        } else if (what == "focus") {
            auto place = TActivation::TPointer::Elsewhere;
            bool held = false;
            while (in >> flag) {
                if (flag == "client")
                    place = TActivation::TPointer::Client;
                else if (flag == "frame")
                    place = TActivation::TPointer::Frame;
                else if (flag == "held")
                    held = true;
            }
            take(rules.Focus(id(form), place, held));
        } else if (what == "press") {
            take(rules.Press(id(form)));
        } else if (what == "key") {
            rules.Key();
        } else if (what == "modal") {
            rules.ModalEnter(id(form));
        } else if (what == "modal-end") {
            rules.ModalLeave(id(form));
        } else if (what == "press-awaited") {
            in >> flag;
            take(rules.PressAwaited(id(form), flag == "still"));
        } else {
            known = false;
        }
        out.Inputs += known ? 1 : 0;
    }
    out.Active = rules.Active() ? names[rules.Active()] : "-";
    return out;
}

struct TWalk {
    const char* Name; // the fixture is <manager>-<name>.trace
    std::vector<const char*> Managers;
    std::vector<std::string> Entered;
    std::string Active;
};

const std::vector<const char*> kAllManagers{"openbox", "icewm", "xfwm4", "mutter", "kwin_x11"};

// What each walk must enter, whatever the manager did on the way.
const std::vector<TWalk> kWalks{
    // Apri, a step, Seleziona directory, Apri again: the viewer is entered at each Apri.
    {"apri-seleziona", kAllManagers, {"FormApri", "FormImages", "FormApri", "FormImages"},
     "FormImages"},
    // The about box closes, Apri, an error box of the viewer closes: nothing but Apri enters.
    {"about-then-error-box", kAllManagers, {"FormApri", "FormImages"}, "FormImages"},
    // A click on the viewer's title bar while the about box is open, then the box closes:
    // the viewer is not entered; the chooser is active (icewm focuses the viewer once more
    // after the chooser got the focus back).
    {"modal-hold", kAllManagers, {"FormApri", "FormImages", "FormApri"}, "FormApri"},
    // An error box and the interval dialog of the viewer close: the viewer stays, not entered.
    {"viewer-boxes", kAllManagers, {"FormApri", "FormImages"}, "FormImages"},
    // A click on a toolbar button of the inactive viewer enters it.
    {"click-inactive-viewer", {"openbox"}, {"FormApri", "FormImages", "FormApri", "FormImages"},
     "FormImages"},
    // An error box closes, another program and back through the title bar, the interval
    // dialog closes: nothing enters after Apri.
    {"away-and-back", {"openbox"}, {"FormApri", "FormImages"}, "FormImages"},
    // The about box closes; then a click on the viewer's title bar enters it.
    {"title-bar-after-about", {"openbox"},
     {"FormApri", "FormImages", "FormApri", "FormImages"}, "FormImages"},
    // After the empty-folder notice, a click on "Seleziona directory" of the inactive viewer
    // (a few pixels from the click before): the viewer is entered by the press (the notice
    // again), then the click brings the chooser.
    {"seleziona-after-notice", {"openbox"},
     {"FormApri", "FormImages", "FormApri", "FormImages", "FormApri"}, "FormApri"},
};

class RecordedWalk : public ::testing::TestWithParam<TWalk> {};

TEST_P(RecordedWalk, EntersWhatTheWalkEntersUnderEveryManager) {
    const TWalk& walk = GetParam();
    for (const char* manager : walk.Managers) {
        const std::string file = std::string(PICTAVO_FIXTURES "/activation/") + manager + "-" +
                                 walk.Name + ".trace";
        std::ifstream trace(file);
        ASSERT_TRUE(trace.good()) << "no recording " << file;
        const TReplay r = Replay(trace);
        EXPECT_GT(r.Inputs, 0) << file;
        EXPECT_EQ(r.Entered, walk.Entered) << file;
        EXPECT_EQ(r.Active, walk.Active) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Activation, RecordedWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& walk) {
                             std::string name = walk.param.Name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The icewm sequence that restarted the viewer: the hand-over after the box is answered by
// asking for the chooser again, and only that.
TEST(RecordedWalkDetail, TheHandOverAfterTheAboutBoxAsksForTheChooserAgain) {
    std::ifstream trace(PICTAVO_FIXTURES "/activation/icewm-modal-hold.trace");
    ASSERT_TRUE(trace.good());
    const TReplay r = Replay(trace);
    ASSERT_FALSE(r.AskedAgain.empty());
    for (const auto& form : r.AskedAgain)
        EXPECT_EQ(form, "FormApri");
}

// Rules the recordings do not reach: sequences written out by hand.
struct TSequence {
    const char* What;
    const char* Trace;
    std::vector<std::string> Entered;
    std::string Active;
};

class HandWrittenSequence : public ::testing::TestWithParam<TSequence> {};

TEST_P(HandWrittenSequence, Enters) {
    std::istringstream trace(GetParam().Trace);
    const TReplay r = Replay(trace);
    EXPECT_EQ(r.Entered, GetParam().Entered);
    EXPECT_EQ(r.Active, GetParam().Active);
}

INSTANTIATE_TEST_SUITE_P(
    Activation, HandWrittenSequence,
    ::testing::Values(
        // A keyboard switch while the pointer rests on the viewer: no press comes, the guard
        // enters it if it is still the active window.
        TSequence{"KeySwitchOverTheClientArea",
                  "show FormApri\nfocus FormImages client\npress-awaited FormImages still\n",
                  {"FormApri", "FormImages"},
                  "FormImages"},
        // The same, but the window lost the focus again before the guard: nothing.
        TSequence{"GoneBeforeTheGuard",
                  "show FormApri\nfocus FormImages client\npress-awaited FormImages\n",
                  {"FormApri"},
                  "FormApri"},
        // The press arrives: it enters, and the guard that follows finds nothing to do.
        TSequence{"ThePressEnters",
                  "show FormApri\nfocus FormImages client\npress FormImages 5 5\n"
                  "press-awaited FormImages still\n",
                  {"FormApri", "FormImages"},
                  "FormImages"},
        // A click held on the inactive viewer's toolbar: the press enters it, not the focus
        // (entering may open a box, whose loop must not swallow the click).
        TSequence{"AHeldClickIntoTheClientArea",
                  "show FormApri\nfocus FormImages client held\nmodal -\n",
                  {"FormApri"},
                  "FormApri"},
        // A press into another window while a modal dialog is shown enters nothing.
        TSequence{"APressHeldByADialog",
                  "show FormApri\nmodal AboutBox\npress FormImages 5 5\nmodal-end FormApri\n",
                  {"FormApri"},
                  "FormApri"},
        // After a box closed, a focus from a click held on another window is the user's.
        TSequence{"AHeldClickAfterABox",
                  "show FormApri\nmodal -\nmodal-end FormApri\nrequest FormApri\n"
                  "focus FormApri\nfocus FormImages held\n",
                  {"FormApri", "FormImages"},
                  "FormImages"},
        // ...but with nothing held and the pointer elsewhere it is the manager's hand-over.
        TSequence{"AHandOverAfterABox",
                  "show FormApri\nmodal -\nmodal-end FormApri\nrequest FormApri\n"
                  "focus FormApri\nfocus FormImages\n",
                  {"FormApri"},
                  "FormApri"}),
    [](const auto& sequence) { return std::string(sequence.param.What); });

} // namespace
