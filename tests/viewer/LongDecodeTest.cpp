// SPDX-License-Identifier: MIT
// A picture whose decode outlasts the draw's patience: the decode goes on behind while the
// windows stay usable, the user's input waits and then runs in order, the chooser's Close
// still ends the program, and a fault found behind is reported as one found at the paint.
// The decoding thread is held at a gate, so that "behind" lasts exactly as long as a case
// needs.

#include "app/Direct.h"
#include "support/DecodeAhead.h"
#include "support/JpegMaker.h"
#include "support/Program.h"
#include "viewer/FImagini.h"

#include "jpegview/JPEGPrefetch.h"
#include "platform/graphics/PaintWait.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(PICTAVO_FIXTURES) + "/jpeg/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LongDecode : ::testing::Test {
    TTempDir dir;
    std::unique_ptr<TProgram> program;
    THarness* h = nullptr;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    bool gateOpen = false;

    void Start(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, bytes] : files)
            dir.Write(name, bytes);
        program = std::make_unique<TProgram>(dir.Path());
        h = &program->H;
    }
    ~LongDecode() override {
        OpenGate();
        TJPEGImage::SetDrawDecodeHook(nullptr);
        JPEGPrefetcher().SetEnabled(true);
    }
    // From now on a draw waits for no decode, and every decode (none prepared ahead) waits
    // at the gate.
    void DecodeBehind() {
        JPEGPrefetcher().SetEnabled(false);
        TJPEGImage::SetDrawPatience(0);
        TJPEGImage::SetDrawDecodeHook([f = opened] { f.wait(); });
    }
    void OpenGate() {
        if (!gateOpen)
            gate.set_value();
        gateOpen = true;
    }
    static TJPEGImage* Shown() {
        return dynamic_cast<TJPEGImage*>(FormImages->Immagine->Picture()->Graphic());
    }
    // Until the picture on screen is decoded and drawn and no input waits (10 s at most).
    static bool WaitSettled() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const TJPEGImage* jpeg = Shown();
            if (!InputHeld() && jpeg && !jpeg->DecodePending() && jpeg->DecodedBitmap())
                return true;
        }
        return false;
    }
    // A click as the window system brings it: into the control's window, where the program
    // first sees it.
    void ClickInWindow(TControl* c) {
        QWidget* w = c->Widget();
        QWindow* window = w->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = w->mapTo(w->window(), QPoint(w->width() / 2, w->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        h->Process();
    }
    std::string Info() const { return FormImages->LInfo->Caption(); }
    static std::string InfoFor(int number, const std::string& name) {
        return "File n. " + std::to_string(number) + " - Nome File : " + name;
    }
};

TEST_F(LongDecode, InputWaitsInOrderWhileThePictureDecodesBehindAndThenRuns) {
    Start({{"a.jpg", MakeJpeg(64, 48, false, 30)},
           {"b.jpg", MakeJpeg(48, 64, false, 30)},
           {"c.jpg", MakeJpeg(40, 30, true, 30)}});
    h->Click(FormApri->BtnApri);
    ASSERT_EQ(Info(), InfoFor(1, "a.jpg"));
    ASSERT_NE(Shown()->DecodedBitmap(), nullptr);
    const int builds = FormImages->Immagine->StretchCache().Builds();

    DecodeBehind();
    ClickInWindow(FormImages->TBtnAvanti);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    ASSERT_TRUE(Shown()->DecodePending());
    EXPECT_TRUE(InputHeld());
    // The viewer repaints meanwhile, with what it showed: nothing is stretched afresh.
    FormImages->Immagine->Widget()->repaint();
    EXPECT_EQ(FormImages->Immagine->StretchCache().Builds(), builds);

    // Two more clicks wait; nothing of them has run.
    ClickInWindow(FormImages->TBtnAvanti);
    ClickInWindow(FormImages->TBtnIndietro);
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    EXPECT_GE(HeldInputCount(), 4);

    // Done behind: the clicks run in their order, next then previous.
    OpenGate();
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(Info(), InfoFor(2, "b.jpg"));
    EXPECT_EQ(Shown()->Width(), 48);
    EXPECT_EQ(CurrentIndex, 1);
    EXPECT_GT(FormImages->Immagine->StretchCache().Builds(), builds);
    EXPECT_TRUE(h->Boxes.empty());
}

TEST_F(LongDecode, TheChoosersCloseEndsTheProgramWhileInputWaits) {
    Start({{"a.jpg", MakeJpeg(64, 48, false, 30)}, {"b.jpg", MakeJpeg(48, 64, false, 30)}});
    h->Click(FormApri->BtnApri);
    DecodeBehind();
    ClickInWindow(FormImages->TBtnAvanti);
    ASSERT_TRUE(Shown()->DecodePending());
    // A click elsewhere on the chooser waits; its Close does not.
    ClickInWindow(FormApri->BitBtn1);
    EXPECT_TRUE(h->Boxes.empty());
    EXPECT_FALSE(h->App().Terminated());
    ClickInWindow(FormApri->BitBtn2);
    EXPECT_TRUE(h->App().Terminated());
}

// A fault found behind is the one a decode at the paint finds, reported after the paint.
TEST_F(LongDecode, AFaultFoundBehindIsReportedAsAtThePaint) {
    Start({{"a.jpg", MakeJpeg(64, 48, false, 30)}, {"b.jpg", Fixture("bad-table-after-scan.jpg")}});
    h->Click(FormApri->BtnApri);
    h->Click(FormImages->TBtnAvanti);
    ASSERT_EQ(h->Boxes.size(), 1u);
    const std::string atThePaint = h->Boxes.front().Text;
    ASSERT_NE(atThePaint.find("JPEG"), std::string::npos) << atThePaint;
    h->Click(FormImages->TBtnIndietro);
    h->Boxes.clear();

    DecodeBehind();
    ClickInWindow(FormImages->TBtnAvanti);
    ASSERT_TRUE(Shown()->DecodePending());
    EXPECT_TRUE(h->Boxes.empty());
    OpenGate();
    ASSERT_TRUE(WaitSettled());
    h->Process();
    ASSERT_EQ(h->Boxes.size(), 1u);
    EXPECT_EQ(h->Boxes.front().Text, atThePaint);
}

// A decode that no paint takes (the viewer closed meanwhile, or the step moved on before the
// viewer was closed) does not keep the worker waiting: back on the chooser, its first
// picture is still prepared ahead.
struct LongDecodeLeft : LongDecode, ::testing::WithParamInterface<bool> {};

TEST_P(LongDecodeLeft, ADecodeNoPaintTakesLeavesTheWorkerFree) {
    Start({{"a.jpg", MakeJpeg(64, 48, false, 30)},
           {"b.jpg", MakeJpeg(48, 64, false, 30)},
           {"c.jpg", MakeJpeg(40, 30, true, 30)}});
    h->Click(FormApri->BtnApri);
    WaitForDecodeAhead();
    DecodeBehind();
    ClickInWindow(FormImages->TBtnAvanti);
    ASSERT_TRUE(Shown()->DecodePending());
    if (GetParam())
        FormImages->ShowImage(2);
    FormImages->Widget()->windowHandle()->close(); // the close box
    h->Process();
    ASSERT_FALSE(FormImages->Visible());
    OpenGate();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (InputHeld() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(InputHeld());
    JPEGPrefetcher().SetEnabled(true);
    h->Advance(250); // the chooser left idle
    EXPECT_NE(JPEGPrefetcher().Target().find("a.jpg"), std::string::npos);
    WaitForDecodeAhead();
    EXPECT_EQ(JPEGPrefetcher().Working(), "");
    EXPECT_TRUE(JPEGPrefetcher().Holding()) << "prepared and held";
}

INSTANTIATE_TEST_SUITE_P(Ways, LongDecodeLeft, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "MovedOnThenClosed" : "Closed");
                         });

} // namespace
