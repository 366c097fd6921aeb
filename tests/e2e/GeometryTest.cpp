// SPDX-License-Identifier: MIT
// Where the windows go and what frames they get under each window manager.

#include "Desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

class GeometryTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Manager() const override { return GetParam(); }
    // Waits until the window is placed once its frame is known; f is its frame then.
    void WaitCentred(Window w, TBox& f) {
        const int sw = X->ScreenWidth(), sh = X->ScreenHeight();
        WaitUntil(
            [&] {
                f = X->FrameBox(w);
                return std::abs(f.Left - (sw - f.Width) / 2) <= 1 &&
                       std::abs(f.Top - (sh - f.Height) / 2) <= 1;
            },
            10);
    }
    // Waits for the program to centre the window by a frame (a "centre" line for it whose
    // outer size is not its client size), then for the frame to be centred: a place taken
    // before the frame was known passes for centred until the frame comes.
    void WaitCentredByFrame(Window w, size_t from, TBox& f) {
        const std::string prefix = "centre " + std::to_string(w) + " outer ";
        WaitUntil(
            [&] {
                const auto lines = Lines();
                for (size_t i = from; i < lines.size(); ++i) {
                    int ow = 0, oh = 0, cw = 0, ch = 0;
                    if (lines[i].rfind(prefix, 0) == 0 &&
                        std::sscanf(lines[i].c_str() + prefix.size(), "%d %d client %d %d", &ow,
                                    &oh, &cw, &ch) == 4 &&
                        (ow != cw || oh != ch))
                        return true;
                }
                return false;
            },
            10);
        WaitCentred(w, f);
    }
};

// The fitted size of the 45 x 31 test picture for a window's outer size.
std::pair<int, int> FittedSize(int outerWidth, int outerHeight) {
    const float r = static_cast<float>(31.0L / 45.0L);
    const int a = outerHeight - 90;
    const long long w1 = std::llrint(static_cast<long double>(a) / r);
    if (w1 > outerWidth) {
        const int w2 = outerWidth - 50;
        return {w2, static_cast<int>(std::llrint(w2 * static_cast<long double>(r)))};
    }
    return {static_cast<int>(w1), a};
}

std::string Bounds(std::pair<int, int> size) {
    return "bounds Immagine " + std::to_string(size.first) + " " + std::to_string(size.second);
}

// The frame changes with the state (openbox draws no side borders on a maximized window), and
// the restore must land on the design's outer bounds with the new frame, not the old one.
TEST_P(GeometryTest, RestoredViewerHasItsDesignBoundsAndFitsByTheOuterSizeInForce) {
    Window viewer = 0;
    ASSERT_NO_FATAL_FAILURE(OpenViewerMaximized(viewer));

    X->SetMaximized(viewer, false);
    TBox frame;
    const bool restored = WaitUntil([&] {
        frame = X->FrameBox(viewer);
        return !X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT") && frame.Left == 112 &&
               frame.Top == 236 && frame.Width == 546 && frame.Height == 295;
    });
    EXPECT_TRUE(restored) << "frame " << frame.Left << "," << frame.Top << " " << frame.Width
                          << "x" << frame.Height << ", maximized "
                          << X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT");
    EXPECT_GE(frame.Top, 0);

    // The step right after the change reads the outer size now in force.
    size_t mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 2", mark));
    EXPECT_TRUE(HasLine(Bounds(FittedSize(546, 295)), mark)) << "fit for outer 546 x 295";
    EXPECT_EQ(WaitViewerOnScreen(), "") << "restored, after a step";

    X->SetMaximized(viewer, true);
    ASSERT_TRUE(WaitUntil([&] { return X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    // The frame passes through other sizes on its way (the side borders go last): the one
    // the window keeps is the same at three looks in a row.
    TBox last;
    int same = 0;
    ASSERT_TRUE(WaitUntil([&] {
        frame = X->FrameBox(viewer);
        same = frame.Width > 546 && frame == last ? same + 1 : 0;
        last = frame;
        return same >= 3;
    }));
    // Fitted by the whole frame the manager gave, also where part of it is off the screen
    // (icewm puts a maximized window's borders there).
    const int width = frame.Width;
    const int height = frame.Height;
    mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    EXPECT_TRUE(HasLine(Bounds(FittedSize(width, height)), mark))
        << "fit for outer " << width << " x " << height << " of the frame " << frame.Left << ","
        << frame.Top << " " << frame.Width << "x" << frame.Height;
    EXPECT_EQ(WaitViewerOnScreen(), "") << "maximized again, after a step";
}

TEST_P(GeometryTest, AboutBoxIsCentredByItsOuterSize) {
    Launch(Folder("pics", {"a.jpg"}, "cut-in-table.jpg"));
    const int sw = X->ScreenWidth(), sh = X->ScreenHeight();
    const size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    TBox f;
    WaitCentredByFrame(about, mark, f);
    EXPECT_NEAR_PX(f.Left, (sw - f.Width) / 2);
    EXPECT_NEAR_PX(f.Top, (sh - f.Height) / 2);
}

// Four boxes, one per picture that fails to load: kwin with compositing reports a 1 x 1 frame
// for a moment for some boxes and not for others.
TEST_P(GeometryTest, MessageBoxIsCentredByItsOuterSize) {
    Launch(Folder("pics", {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, "cut-in-table.jpg"));
    const int sw = X->ScreenWidth(), sh = X->ScreenHeight();
    for (int n = 0; n < 4; ++n) {
        const size_t mark = Mark();
        ClickControl(n == 0 ? "FormApri" : "FormImages", n == 0 ? "BtnApri" : "TBtnAvanti");
        const TOpenBox box = WaitBox(mark);
        ASSERT_NE(box.Win, 0u) << "box " << n + 1;
        TBox f;
        WaitCentredByFrame(box.Win, mark, f);
        EXPECT_NEAR_PX(f.Left, (sw - f.Width) / 2) << "box " << n + 1;
        EXPECT_NEAR_PX(f.Top, (sh - f.Height) / 2) << "box " << n + 1;
        CloseBox(box);
        // mutter drops a click on the viewer that comes before it has given the viewer the
        // focus back.
        const Window viewer = FormWindow("FormImages");
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
    }
}

// A window shown again comes back where it was left, its frame where it was. Under mutter and
// xfwm4 a window the program hides is put back by the manager with its client area where the
// frame was; shown again from there by its client area, it came up a title bar higher each time.
class ShownAgainTest : public GeometryTest {
protected:
    // The frame of a window on screen once the manager has framed it and it has stopped moving:
    // the same at ten looks in a row.
    TBox SettledFrame(Window w) {
        TBox last{-1, -1, -1, -1}, frame;
        int same = 0;
        WaitUntil(
            [&] {
                X->SyncManager();
                frame = X->FrameBox(w);
                const bool framed = X->Viewable(w) && X->FrameExtents(w).Top > 0;
                same = framed && frame == last ? same + 1 : 0;
                last = frame;
                return same >= 10;
            },
            10);
        return frame;
    }
};

std::string Where(const TBox& b) {
    return std::to_string(b.Left) + "," + std::to_string(b.Top) + " " + std::to_string(b.Width) +
           "x" + std::to_string(b.Height);
}

TEST_P(ShownAgainTest, DialogAndAboutBoxComeBackWhereTheyWereLeft) {
    size_t mark = Mark();
    Launch(Folder("pics", {"a.jpg", "b.jpg"}));
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    const Window viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));

    // The interval dialog, at its designed place each time: opened, answered, the slideshow
    // it starts stopped again.
    for (int n = 0; n < 3; ++n) {
        mark = Mark();
        ClickControl("FormImages", "BtnPlay");
        ASSERT_FALSE(WaitLine("shown FormOpzioni", mark).empty()) << "opening " << n + 1;
        const Window dialog = FormWindow("FormOpzioni");
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == dialog; }));
        const TBox f = SettledFrame(dialog);
        EXPECT_EQ(f.Left, 320) << "opening " << n + 1 << ": frame " << Where(f);
        EXPECT_EQ(f.Top, 273) << "opening " << n + 1 << ": frame " << Where(f);
        X->Key("Return", dialog);
        ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(dialog); }));
        ASSERT_TRUE(WaitInfo("File n. 2", mark));
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
        ClickControl("FormImages", "BtnPlay"); // stops it
    }

    // The about box, centred the first time, then where it was.
    ClickControl("FormImages", "TBtnDirs");
    const Window chooser = FormWindow("FormApri");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }));
    TBox first;
    for (int n = 0; n < 3; ++n) {
        mark = Mark();
        ClickControl("FormApri", "BitBtn1");
        ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty()) << "opening " << n + 1;
        const Window about = FormWindow("AboutBox");
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
        TBox f;
        if (n == 0)
            WaitCentredByFrame(about, mark, f);
        f = SettledFrame(about);
        if (n == 0)
            first = f;
        EXPECT_TRUE(f == first) << "opening " << n + 1 << ": frame " << Where(f) << ", first "
                            << Where(first);
        ClickControl("AboutBox", "OKButton");
        ASSERT_TRUE(
            WaitUntil([&] { return !X->Viewable(about) && X->ActiveWindow() == chooser; }));
    }
}

// The viewer restored, closed by its close box and opened again from the chooser.
TEST_P(ShownAgainTest, ViewerClosedInItsNormalStateComesBackWhereItWasLeft) {
    Window viewer = 0;
    ASSERT_NO_FATAL_FAILURE(OpenViewerMaximized(viewer));
    X->SetMaximized(viewer, false);
    TBox first;
    ASSERT_TRUE(WaitUntil([&] {
        first = X->FrameBox(viewer);
        return !X->HasState(viewer, "_NET_WM_STATE_MAXIMIZED_VERT") && first.Left == 112 &&
               first.Top == 236;
    })) << "restored to " << Where(first);
    first = SettledFrame(viewer);
    const Window chooser = FormWindow("FormApri");
    for (int n = 0; n < 3; ++n) {
        X->RequestClose(viewer);
        ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(viewer); })) << "closing " << n + 1;
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }));
        const size_t mark = Mark();
        ClickControl("FormApri", "BtnApri");
        ASSERT_TRUE(WaitInfo("File n. 1", mark)) << "opening " << n + 2;
        const TBox f = SettledFrame(viewer);
        EXPECT_TRUE(f == first) << "opening " << n + 2 << ": frame " << Where(f) << ", first "
                                << Where(first);
        EXPECT_EQ(WaitViewerOnScreen(), "") << "opening " << n + 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, ShownAgainTest, ::testing::ValuesIn(KManagers),
                         TManagerName());

// And kwin compositing with OpenGL, as KDE runs it.
INSTANTIATE_TEST_SUITE_P(Managers, GeometryTest, ::testing::ValuesIn(KManagers), TManagerName());
INSTANTIATE_TEST_SUITE_P(Composited, GeometryTest, ::testing::Values("kwin_x11_gl"),
                         TManagerName());

// The columns of an area that hold the title's text: pixels that stand out from the
// background at the same row (the title bar's shading runs top to bottom).
int TextSpan(const std::vector<unsigned long>& pixels, int width, int height) {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const unsigned long p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const unsigned long bg = pixels[size_t(y) * size_t(width)];
            auto channel = [](unsigned long v, int s) { return static_cast<int>((v >> s) & 0xFF); };
            int diff = 0;
            for (int s : {0, 8, 16})
                diff += std::abs(channel(p, s) - channel(bg, s));
            if (diff > 150) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

// The caption's width is read from the window the manager draws the title text in, a child
// of the frame above the client area, as openbox has it. Under the other managers no window
// of the frame shows the text alone this way (xfwm4: a span of 18 pixels; mutter and kwin draw
// the whole title bar in the frame window itself), so the case runs under openbox only.
class CaptionTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Manager() const override { return GetParam(); }
};

TEST_P(CaptionTest, MessageBoxIsWideEnoughForItsWholeCaption) {
    Launch(Folder("pics", {"a.jpg"}, "cut-in-table.jpg"));
    // The caption as the window manager draws it with room to spare.
    const Window wide = X->CreateWindow("ZRV Pictavo 1.0", 900, 100);
    X->RequestActivate(wide);
    TBox label;
    int full = 0, previous = -1;
    // Drawn once the frame is up: the same span twice in a row.
    WaitUntil([&] {
        label = X->TitleLabel(wide);
        full = X->ActiveWindow() == wide && label.Width > 0
                   ? TextSpan(X->Pixels(label), label.Width, label.Height)
                   : 0;
        const bool steady = full > 40 && full == previous;
        previous = full;
        return steady;
    });
    X->DestroyWindow(wide);
    ASSERT_GT(full, 40);

    const size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    const TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    EXPECT_LE(box.Text.size(), 20u) << "a short message: " << box.Text;
    int shown = 0;
    WaitUntil([&] {
        label = X->TitleLabel(box.Win);
        shown = TextSpan(X->Pixels(label), label.Width, label.Height);
        return shown >= full - 1;
    }, 10);
    EXPECT_NEAR(shown, full, 1) << "the caption is cut: label " << label.Width << " px";
    CloseBox(box);
}

INSTANTIATE_TEST_SUITE_P(Managers, CaptionTest, ::testing::Values("openbox"),
                         TManagerName());

// The chooser, the interval dialog and the about box offer only closing. openbox (3.6) offers
// minimising any window but a toolbar, a menu, a splash, a dock or a desktop, whatever its
// size and Motif hints, type or owner, and so does kwin (5.27) for these windows; there a form
// without a minimise box comes straight back when minimised, as it does under the other
// managers when asked through the protocol.
struct TManagerCase {
    const char* Name;
    bool HonoursNoMinimize;
};

class FrameTest : public TDesktopTest, public ::testing::WithParamInterface<TManagerCase> {
protected:
    std::string Manager() const override { return GetParam().Name; }
    void ExpectOnlyClose(const std::string& form) {
        const auto actions = X->AtomList(FormWindow(form), "_NET_WM_ALLOWED_ACTIONS");
        auto has = [&](const char* a) {
            return std::find(actions.begin(), actions.end(), a) != actions.end();
        };
        EXPECT_TRUE(has("_NET_WM_ACTION_CLOSE")) << form;
        if (GetParam().HonoursNoMinimize) {
            EXPECT_FALSE(has("_NET_WM_ACTION_MINIMIZE")) << form;
        }
        EXPECT_FALSE(has("_NET_WM_ACTION_MAXIMIZE_HORZ")) << form;
        EXPECT_FALSE(has("_NET_WM_ACTION_MAXIMIZE_VERT")) << form;
    }
    // Minimised through the window manager, the window is back on screen and active.
    void ExpectComesBack(Window w) {
        X->Minimize(w);
        EXPECT_TRUE(WaitUntil([&] {
            return !X->Iconic(w) && X->Viewable(w) && X->ActiveWindow() == w;
        })) << "iconic " << X->Iconic(w) << ", viewable " << X->Viewable(w);
    }
};

TEST_P(FrameTest, DialogsCarryOnlyTheCloseBox) {
    Launch(Folder("pics", {"a.jpg"}));
    ExpectOnlyClose("FormApri");

    size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    ExpectOnlyClose("AboutBox");
    ClickControl("AboutBox", "OKButton");
    const Window chooser = FormWindow("FormApri");
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(about) && X->ActiveWindow() == chooser; }));

    mark = Mark();
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    ClickControl("FormImages", "BtnPlay");
    ASSERT_FALSE(WaitLine("shown FormOpzioni", mark).empty());
    const Window dialog = FormWindow("FormOpzioni");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == dialog; }));
    ExpectOnlyClose("FormOpzioni");
    X->Key("Return", dialog);
}

TEST_P(FrameTest, AMinimisedChooserComesBack) {
    Launch(Folder("pics", {"a.jpg"}));
    ExpectComesBack(FormWindow("FormApri"));
}

TEST_P(FrameTest, AMinimisedAboutBoxComesBack) {
    Launch(Folder("pics", {"a.jpg"}));
    const size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    ExpectComesBack(about);
}

INSTANTIATE_TEST_SUITE_P(Managers, FrameTest,
                         ::testing::Values(TManagerCase{"icewm", true},
                                           TManagerCase{"openbox", false},
                                           TManagerCase{"xfwm4", true},
                                           TManagerCase{"mutter", true},
                                           TManagerCase{"kwin_x11", false}),
                         [](const auto& manager) { return std::string(manager.param.Name); });

} // namespace
