// SPDX-License-Identifier: MIT
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timer.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// Runs the application object, its error boxes, form activation, modal dialogs and closing against
// a harness that plays the user and keeps the message boxes in Boxes. A test builds a THarness,
// usually has CreateForm fill a form's static reference, drives the form with clicks, keys or
// Close, and then compares a log or the recorded boxes. This log is shared by the numbered forms
// and outlives a harness, so the test that uses it clears it first. The two-button forms write to
// a log the test lends them, which has to be set before they are shown.
std::vector<std::string> gLog;

// The number makes each instantiation a type of its own, so each form has a separate static Ref
// and can be told apart in the log.
template <int N> struct TNumberedForm : TForm {
    static inline TNumberedForm* Ref = nullptr;
    explicit TNumberedForm(TComponent* owner) : TForm(owner, "") {
        OnCreate = [](TObject* s) {
            // The global reference is already set when the creation handler runs.
            gLog.push_back("create " + std::to_string(N) + (Ref == s ? " ref-set" : " ref-missing"));
        };
        OnDestroy = [](TObject*) { gLog.push_back("destroy " + std::to_string(N)); };
    }
};

// The error comes from the creation handler, not the constructor, so the form object is already
// built when creation fails.
struct TFailingForm : TForm {
    explicit TFailingForm(TComponent* owner) : TForm(owner, "") {
        OnCreate = [](TObject*) { throw EConvertError("bad design value"); };
    }
};

TEST(Application, CreatesFormsInOrderWithReferenceSetBeforeOnCreate) {
    gLog.clear();
    {
        // The inner scope ends the harness before the log is compared; without it the destroy
        // entries, expected in reverse order of creation, would be missing.
        THarness h;
        h.App().CreateForm(TNumberedForm<1>::Ref);
        h.App().CreateForm(TNumberedForm<2>::Ref);
        h.App().CreateForm(TNumberedForm<3>::Ref);
        // The first form created becomes the main form, and the later two do not replace it.
        EXPECT_EQ(h.App().MainForm(), TNumberedForm<1>::Ref);
        // Only the main form's own window exists before the loop; none is visible.
        EXPECT_TRUE(TNumberedForm<1>::Ref->HandleAllocated());
        EXPECT_FALSE(TNumberedForm<2>::Ref->HandleAllocated());
        EXPECT_FALSE(TNumberedForm<1>::Ref->Visible());
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"create 1 ref-set", "create 2 ref-set",
                                              "create 3 ref-set", "destroy 3", "destroy 2",
                                              "destroy 1"}));
}

TEST(Application, FailingCreationResetsTheReferenceAndTheErrorGoesOn) {
    THarness h;
    // Starts from a non-null dummy value, never dereferenced here, so that the null check below
    // proves CreateForm wrote to the reference. Starting from null would pass even if it were left
    // alone.
    TFailingForm* ref = reinterpret_cast<TFailingForm*>(0x1);
    try {
        h.App().CreateForm(ref);
        FAIL() << "creation error swallowed";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "bad design value");
    }
    EXPECT_EQ(ref, nullptr);
    // A form that failed to create must not stay registered as the main form either.
    EXPECT_EQ(h.App().MainForm(), nullptr);
}

TEST(Application, StartupErrorTextNamesClassModuleAndMessage) {
    const EConvertError e("bad");
    const std::string text = ApplicationErrorText(e, "ZRVImmag", reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(text, "Exception EConvertError in module ZRVImmag at 0x1234.\nbad.");
    const EInOutError io(2);
    // The first 40 characters end right after "ZRVImmag", so the wording of a null address is left
    // out of the comparison.
    EXPECT_EQ(ApplicationErrorText(io, "ZRVImmag", nullptr).substr(0, 40),
              std::string("Exception EInOutError in module ZRVImmag at ").substr(0, 40));
    const Exception dotted("done.");
    const std::string t2 = ApplicationErrorText(dotted, "m", nullptr);
    // The last six characters are the line break and "done."; a second full stop would make them
    // "done.." and fail.
    EXPECT_EQ(t2.substr(t2.size() - 6), "\ndone.");
}

// Whatever escapes start-up, of the program's exception kinds or not, ends in the run-time
// library's box and a failed start.
TEST(Application, AnyErrorEscapingStartUpShowsTheApplicationErrorBox) {
    // Each error is paired with the expected start of the box text. Kinds from outside the
    // program's own hierarchy are named too: bad_alloc as EOutOfMemory, a runtime_error or a
    // thrown int as plain Exception.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { throw EConvertError("bad design value"); }, "Exception EConvertError in module"},
        {[] { throw std::bad_alloc(); }, "Exception EOutOfMemory in module"},
        {[] { throw std::runtime_error("broken"); }, "Exception Exception in module"},
        {[] { throw 42; }, "Exception Exception in module"},
    };
    for (const auto& [raise, start] : cases) {
        THarness h;
        EXPECT_FALSE(h.App().StartUp(raise, "ZRVImmag")) << start;
        ASSERT_EQ(h.Boxes.size(), 1u) << start;
        EXPECT_EQ(h.Boxes[0].Caption, "Application Error");
        // rfind limited to position 0 is a prefix test; the address that follows differs between
        // runs and is not compared.
        EXPECT_EQ(h.Boxes[0].Text.rfind(start + " ZRVImmag at ", 0), 0u) << h.Boxes[0].Text;
        EXPECT_EQ(h.Boxes[0].Icon, TMsgBoxIcon::Stop);
    }
    THarness h;
    EXPECT_TRUE(h.App().StartUp([] {}, "ZRVImmag"));
    EXPECT_TRUE(h.Boxes.empty());
}

struct TReportCase {
    std::function<void()> raise;
    const char* shown; // nullptr: nothing shown
};

TEST(ErrorReport, ShowsTitledStopBoxWithTheFullStopRule) {
    // A full stop is added after a closing letter, as in the first case, while text ending in
    // punctuation, a bracket or a blank, and empty text, stays as it is.
    const TReportCase cases[] = {
        {[] { throw Exception("ends in letter a"); }, "ends in letter a."},
        {[] { throw EInOutError(21); }, "I/O error 21."},
        {[] { throw Exception("already."); }, "already."},
        {[] { throw Exception("comma,"); }, "comma,"},
        {[] { throw Exception("bang!"); }, "bang!"},
        {[] { throw Exception("paren)"); }, "paren)"},
        {[] { throw Exception("blank "); }, "blank "},
        {[] { throw Exception(""); }, ""},
        {[] { RaiseListIndexError(5); }, "List index out of bounds (5)"},
        {[] { throw EInvalidOp(); }, "Invalid floating point operation."},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw EAbort(); }, nullptr},
    };
    for (const auto& c : cases) {
        THarness h;
        h.App().SetTitle("ZRV Pictavo 1.0");
        // SafeCall catches what the function throws and reports it, so the test goes on and can
        // look at the box.
        SafeCall(c.raise);
        if (!c.shown) {
            EXPECT_TRUE(h.Boxes.empty()) << "EAbort must be silent";
            continue;
        }
        ASSERT_EQ(h.Boxes.size(), 1u);
        EXPECT_EQ(h.Boxes[0].Text, c.shown);
        EXPECT_EQ(h.Boxes[0].Caption, "ZRV Pictavo 1.0");
        EXPECT_EQ(h.Boxes[0].Icon, TMsgBoxIcon::Stop);
    }
}

struct TTwoButtonForm : TForm {
    static inline TTwoButtonForm* Main = nullptr;
    static inline TTwoButtonForm* Other = nullptr;
    TButton* Btn = nullptr;
    // Borrowed from the test, not owned. Both handlers use it unchecked, so it must be set before
    // the form is shown or clicked.
    std::vector<std::string>* Log = nullptr;
    explicit TTwoButtonForm(TComponent* owner) : TForm(owner, "") {
        SetBounds(10, 10, 300, 200);
        Btn = new TButton(this);
        Btn->SetParent(this);
        Btn->SetBounds(10, 10, 80, 25);
        Btn->SetCaption("Go");
        Btn->SetTabOrder(0);
        // Name() is read when the event happens, so a name set after creation still appears in the
        // log.
        OnActivate = [this](TObject*) { Log->push_back(Name() + " activate"); };
        Btn->OnClick = [this](TObject*) { Log->push_back(Name() + " click"); };
    }
};

TEST(Activation, PressIntoInactiveFormEntersItBeforeTheClick) {
    THarness h;
    std::vector<std::string> log;
    h.App().CreateForm(TTwoButtonForm::Main);
    h.App().CreateForm(TTwoButtonForm::Other);
    TTwoButtonForm::Main->SetName("main");
    TTwoButtonForm::Other->SetName("other");
    TTwoButtonForm::Main->Log = &log;
    TTwoButtonForm::Other->Log = &log;
    TTwoButtonForm::Main->Show();
    TTwoButtonForm::Other->Show();
    h.Process();
    // Showing a form enters it, so the form shown last is the active one when the clicks start.
    EXPECT_EQ(log, (std::vector<std::string>{"main activate", "other activate"}));
    log.clear();

    h.Click(TTwoButtonForm::Other->Btn); // already active: no activation
    h.Click(TTwoButtonForm::Main->Btn);  // inactive: enters first, then clicks
    h.Click(TTwoButtonForm::Main->Btn);
    EXPECT_EQ(log, (std::vector<std::string>{"other click", "main activate", "main click",
                                             "main click"}));
    log.clear();

    // A message box opened from the active form hands activation back without re-entering.
    SafeCall([] { throw Exception("boom"); });
    // Only "main click" may follow; an activate entry before it would mean the box had cost the
    // form its activation.
    h.Click(TTwoButtonForm::Main->Btn);
    EXPECT_EQ(log, (std::vector<std::string>{"main click"}));
    EXPECT_EQ(h.Boxes.size(), 1u);
}

struct TDialogForm : TForm {
    static inline TDialogForm* Ref = nullptr;
    TButton* Ok = nullptr;
    TEdit* Edit = nullptr;
    explicit TDialogForm(TComponent* owner) : TForm(owner, "") {
        SetBorderStyle(TBorderStyle::bsDialog);
        SetClientWidth(200);
        SetClientHeight(100);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(10, 10, 100, 22);
        Edit->SetTabOrder(0);
        Ok = new TButton(this);
        Ok->SetParent(this);
        Ok->SetBounds(10, 50, 75, 25);
        Ok->SetCaption("OK");
        // As the default button it also answers Enter typed in the edit box, so both ways end in
        // its mrOk.
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Ok->SetTabOrder(1);
    }
};

TEST(ModalForms, ResultFollowsHowTheDialogClosed) {
    THarness h;
    h.App().CreateForm(TTwoButtonForm::Main);
    std::vector<std::string> log;
    TTwoButtonForm::Main->Log = &log;
    TTwoButtonForm::Main->Show();
    h.App().CreateForm(TDialogForm::Ref);
    TDialogForm* d = TDialogForm::Ref;

    struct Case {
        const char* how;
        std::function<void(TForm*)> act;
        TModalResult expected;
    } cases[] = {
        {"click OK", [&](TForm*) { h.Click(d->Ok); }, mrOk},
        {"Enter in the edit box", [&](TForm*) { h.Key(VK_RETURN, 0, d->Edit); }, mrOk},
        {"close box", [&](TForm* f) { f->Close(); }, mrCancel},
        {"Escape does nothing, then close box",
         [&](TForm* f) {
             h.Key(VK_ESCAPE, 0, d->Edit);
             // The same dialog is shown for every case, so mrNone here also shows that the
             // mrCancel of the case before was not carried over.
             EXPECT_EQ(f->ModalResult(), mrNone);
             f->Close();
         },
         mrCancel},
    };
    for (auto& c : cases) {
        // Set before ShowModal, which returns only once the dialog has closed; the harness runs
        // the action while the dialog is open.
        h.OnModal = c.act;
        // Drops the main form's entry from its first showing, so anything logged afterwards comes
        // from this dialog.
        log.clear();
        EXPECT_EQ(d->ShowModal(), c.expected) << c.how;
        EXPECT_FALSE(d->Visible());
        // Closing the dialog hands activation back to the main form without entering it.
        EXPECT_TRUE(TTwoButtonForm::Main->Active());
        EXPECT_TRUE(log.empty()) << c.how;
    }
}

TEST(Closing, MainFormCloseEndsTheApplicationOtherFormsHide) {
    THarness h;
    h.App().CreateForm(TTwoButtonForm::Main);
    h.App().CreateForm(TTwoButtonForm::Other);
    std::vector<std::string> log;
    TTwoButtonForm::Main->Log = &log;
    TTwoButtonForm::Other->Log = &log;
    TTwoButtonForm::Main->Show();
    TTwoButtonForm::Other->Show();
    // The other form closes first, while the application still runs, to show that this hides it
    // without ending the program.
    TTwoButtonForm::Other->Close();
    EXPECT_FALSE(TTwoButtonForm::Other->Visible());
    EXPECT_FALSE(h.App().Terminated());
    TTwoButtonForm::Main->Close();
    EXPECT_TRUE(h.App().Terminated());
}

} // namespace
