// SPDX-License-Identifier: MIT
// A picture that takes seconds to decode (12000 x 12000 pixels, coded progressively): while
// it decodes the viewer answers the window manager's ping, repaints what a window over it
// uncovers, and the chooser's close box ends the program; a click made meanwhile runs once
// the picture is done. Read from the X server: the ping's answer on the root window, the
// root window's pixels.

#include "Desktop.h"
#include "support/PhotoMaker.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The arithmetic-coded progressive flat fixture, its frame made 12000 x 12000: a complete
// file of a few hundred bytes whose decode holds its coefficients and takes seconds.
std::vector<uint8_t> LargeProgressive() {
    std::ifstream in(PICTAVO_FIXTURES "/jpeg/arithmetic-progressive-flat.jpg", std::ios::binary);
    return WithFrameSize(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>()),
                         12000, 12000);
}

class LongDecodeTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string Manager() const override { return GetParam(); }

    // The chooser on a.jpg and the large b.jpg, the viewer on a.jpg, then the step to b.jpg.
    void StepToTheLargePicture(Window& Viewer) {
        const std::string pics = Folder("pics", {"a.jpg"});
        const std::vector<uint8_t> large = LargeProgressive();
        std::ofstream(pics + "/b.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(large.data()), std::streamsize(large.size()));
        Launch(pics);
        size_t mark = Mark();
        ClickControl("FormApri", "BtnApri");
        ASSERT_TRUE(WaitInfo("File n. 1 - Nome File : a.jpg", mark));
        Viewer = FormWindow("FormImages");
        // Up and framed (the whole viewer on the screen is the screen cases' to read).
        ASSERT_TRUE(WaitUntil([&] {
            return X->Viewable(Viewer) && X->ClientBox(Viewer).Width >= X->ScreenWidth() - 20;
        }));
        mark = Mark();
        ClickControl("FormImages", "TBtnAvanti");
        ASSERT_TRUE(WaitInfo("File n. 2 - Nome File : b.jpg", mark));
    }

    // Covers a strip of the viewer's toolbar with a window of the test's own and takes it away.
    void UncoverToolbar() {
        const TBox button = Place("FormImages", "TBtnAvanti");
        const TBox strip{button.Left, button.Top, ToDevice(120), button.Height};
        // The toolbar as it stays: the click's own repaint of it may still be on its way.
        auto before = X->Pixels(strip);
        double still = MonotonicSeconds();
        ASSERT_TRUE(WaitUntil([&] {
            if (auto now = X->Pixels(strip); now != before) {
                before = std::move(now);
                still = MonotonicSeconds();
            }
            return MonotonicSeconds() - still >= 0.3;
        }, 10));
        const Window cover = X->Cover(strip);
        ASSERT_TRUE(WaitUntil([&] { return X->Pixels(strip) != before; }, 10));
        const double start = MonotonicSeconds();
        X->DestroyWindow(cover);
        ASSERT_TRUE(WaitUntil([&] { return X->Pixels(strip) == before; }, 20));
        const double repaint = MonotonicSeconds() - start;
        std::printf("uncovered toolbar back after %.3f s\n", repaint);
        EXPECT_LT(repaint, 1.0) << "the uncovered toolbar took " << repaint << " s to come back";
    }
};

TEST_P(LongDecodeTest, TheViewerStaysAliveWhileALargePictureDecodes) {
    Window viewer = 0;
    ASSERT_NO_FATAL_FAILURE(StepToTheLargePicture(viewer));

    // A window over the toolbar, taken away: the toolbar is on the screen again at once.
    // mutter composites: what a window uncovers it shows from its own copy of the window,
    // whatever the program does, so the repaint is read where the program must make it.
    if (Manager() != "mutter") {
        ASSERT_NO_FATAL_FAILURE(UncoverToolbar());
    }

    const double answer = X->Ping(viewer, 20);
    std::printf("ping answered after %.3f s\n", answer);
    EXPECT_GE(answer, 0) << "no answer to the ping";
    EXPECT_LT(answer, 1.0) << "the ping's answer took " << answer << " s";

    // A click made meanwhile runs once the picture is done: the step after it wraps round.
    const size_t mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    EXPECT_TRUE(WaitInfo("File n. 1 - Nome File : a.jpg", mark, 120));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after the step that waited";
}

TEST_P(LongDecodeTest, TheChoosersCloseBoxEndsTheProgramWhileALargePictureDecodes) {
    Window viewer = 0;
    ASSERT_NO_FATAL_FAILURE(StepToTheLargePicture(viewer));
    X->RequestClose(FormWindow("FormApri"));
    EXPECT_EQ(Program.Wait(2), 0) << "the program did not end within 2 s: " << Program.Describe();
}

INSTANTIATE_TEST_SUITE_P(Managers, LongDecodeTest, ::testing::ValuesIn(KManagers), TManagerName());

} // namespace
