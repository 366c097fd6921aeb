// SPDX-License-Identifier: MIT
// The viewer's activation under each window manager: which ways into the viewer start it
// again at the first picture, and which do not.

#include "Desktop.h"

#include <algorithm>
#include <tuple>

namespace {

class ActivationCase : public TDesktopTest {
protected:
    // Starts in a folder of three pictures and opens the viewer on the first.
    void OpenViewer() {
        const size_t mark = Mark();
        Launch(Folder("pics", {"a.jpg", "b.jpg", "c.jpg"}));
        ClickControl("FormApri", "BtnApri");
        ASSERT_TRUE(WaitInfo("File n. 1 - Nome File : a.jpg", mark));
        Viewer = FormWindow("FormImages");
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == Viewer; }));
        EXPECT_EQ(WaitViewerOnScreen(), "") << "after Apri";
    }
    void Step(const std::string& button, const std::string& caption) {
        const size_t mark = Mark();
        ClickControl("FormImages", button);
        ASSERT_TRUE(WaitInfo(caption, mark)) << "after " << button;
        EXPECT_EQ(WaitViewerOnScreen(), "") << "after " << button;
    }
    // "Seleziona directory": the chooser comes to the front, active.
    // The chooser in front, active for the window system and for the program (which takes a
    // window-system activation a moment later).
    void BackToChooser() {
        const size_t mark = Mark();
        ClickControl("FormImages", "TBtnDirs");
        const Window chooser = FormWindow("FormApri");
        ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }));
        ASSERT_FALSE(WaitLine("activate FormApri", mark).empty());
    }
    Window Viewer = 0;
};

class ActivationTest : public ActivationCase, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Manager() const override { return GetParam(); }
};

TEST_P(ActivationTest, AprShowsTheViewerAndEveryAprRestartsIt) {
    ASSERT_NO_FATAL_FAILURE(OpenViewer());
    // Steps in the active viewer do not enter it again.
    size_t mark = Mark();
    ASSERT_NO_FATAL_FAILURE(Step("TBtnAvanti", "File n. 2"));
    EXPECT_FALSE(HasLine("activate FormImages", mark));

    // Open behind the chooser: "Apri" brings it to the front at the first picture.
    ASSERT_NO_FATAL_FAILURE(BackToChooser());
    mark = Mark();
    ClickControl("FormApri", "BtnApri");
    EXPECT_TRUE(WaitInfo("File n. 1", mark));
    EXPECT_EQ(CountLines("activate FormImages", mark), 1);
    EXPECT_TRUE(WaitUntil([&] { return X->ActiveWindow() == Viewer; }));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after the second Apri";
}

TEST_P(ActivationTest, AClickOnAToolbarButtonOfTheInactiveViewerRestartsThenSteps) {
    ASSERT_NO_FATAL_FAILURE(OpenViewer());
    ASSERT_NO_FATAL_FAILURE(Step("TBtnAvanti", "File n. 2"));
    ASSERT_NO_FATAL_FAILURE(Step("TBtnAvanti", "File n. 3"));
    ASSERT_NO_FATAL_FAILURE(BackToChooser());
    const size_t mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    ASSERT_TRUE(WaitInfo("File n. 2", mark));
    const auto lines = Lines();
    std::vector<std::string> seen;
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].rfind("activate", 0) == 0 || lines[i].rfind("caption LInfo", 0) == 0)
            seen.push_back(lines[i]);
    EXPECT_EQ(seen, (std::vector<std::string>{"activate FormImages",
                                              "caption LInfo File n. 1 - Nome File : a.jpg",
                                              "caption LInfo File n. 2 - Nome File : b.jpg"}));
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after the restart and its step";
}

// The restart's box must not swallow the click: after it closes, the button's step follows.
TEST_P(ActivationTest, AToolbarClickWhoseRestartRaisesABoxStillSteps) {
    Folder("pics/altro", {"w.jpg", "x.jpg", "y.jpg", "z.jpg"});
    ASSERT_NO_FATAL_FAILURE(OpenViewer());
    ASSERT_NO_FATAL_FAILURE(BackToChooser());
    // Another folder in the chooser, without "Apri": the viewer's names are not there.
    // The list shows the path's entries (the root and one per folder of the path), then the
    // one subfolder, which holds four pictures but none of the viewer's names; entries are 16 pixels high below a 2-pixel border.
    const std::string pics = FWorkDir + "/pics";
    const int entry = static_cast<int>(std::count(pics.begin(), pics.end(), '/')) + 1;
    const TBox list = Place("FormApri", "Directs");
    size_t mark = Mark();
    X->DoubleClick(list.Left + 40, list.Top + 2 + entry * 16 + 8);
    ASSERT_FALSE(WaitLine("hint Files Files trovati: 4", mark).empty());

    mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    const TOpenBox first = WaitBox(mark);
    EXPECT_EQ(first.Text, "Cannot open file a.jpg.");
    mark = Mark();
    CloseBox(first);
    const TOpenBox second = WaitBox(mark);
    EXPECT_EQ(second.Text, "Cannot open file b.jpg.") << "the click's own step never ran";
    if (second.Win)
        CloseBox(second);
}

// The same with "Seleziona directory": the restart's notice, then the chooser to the front.
// Clicked where the click that brought the chooser forward was, the press may come as the
// second of a double-click; a few pixels away it is a plain click.
// Each case: the manager, and how far left of the button's middle the click goes.
class SelezionaDirectoryTest
    : public ActivationCase,
      public ::testing::WithParamInterface<std::tuple<const char*, int>> {
protected:
    std::string Manager() const override { return std::get<0>(GetParam()); }
    int Offset() const { return std::get<1>(GetParam()); }
};

TEST_P(SelezionaDirectoryTest, OfTheInactiveViewerAfterTheNoticeBringsTheChooser) {
    size_t mark = Mark();
    Launch(Folder("vuota", {}));
    const Window chooser = FormWindow("FormApri");
    ClickControl("FormApri", "BtnApri");
    TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    EXPECT_EQ(box.Text, "Nessun file jpg trovato in questa directory");
    CloseBox(box);
    Viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == Viewer; }));
    ASSERT_NO_FATAL_FAILURE(BackToChooser());

    mark = Mark();
    const TBox button = Place("FormImages", "TBtnDirs");
    X->Click(button.Left + button.Width / 2 - Offset(), button.Top + button.Height / 2);
    box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u) << "entering the viewer shows the notice again";
    EXPECT_EQ(box.Text, "Nessun file jpg trovato in questa directory");
    CloseBox(box);
    EXPECT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }))
        << "active " << X->ActiveWindow() << ", chooser " << chooser << ", viewer " << Viewer;
    EXPECT_TRUE(WaitUntil([&] { return X->StackedAbove(chooser, Viewer); })) << "not in front";
    EXPECT_EQ(CountLines("box ", mark), 1);
}

INSTANTIATE_TEST_SUITE_P(Managers, SelezionaDirectoryTest,
                         ::testing::Combine(::testing::ValuesIn(KManagers),
                                            ::testing::Values(0, 10)),
                         [](const auto& c) {
                             return std::string(std::get<0>(c.param)) + "_" +
                                    std::to_string(std::get<1>(c.param));
                         });

TEST_P(ActivationTest, ClosingBoxesAndDialogsAndSwitchingAwayDoNotRestart) {
    const size_t start = Mark();
    Folder("pics", {"b.jpg"}, "cut-in-table.jpg");
    Launch(Folder("pics", {"a.jpg", "c.jpg"}));
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", start));
    const Window viewer = FormWindow("FormImages");

    // An error report closes.
    size_t mark = Mark();
    ClickControl("FormImages", "TBtnAvanti");
    const TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    EXPECT_EQ(box.Text.rfind("JPEG error #", 0), 0u) << box.Text;
    mark = Mark();
    CloseBox(box);
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
    EXPECT_FALSE(HasLine("activate", mark));
    EXPECT_FALSE(HasLine("caption LInfo", mark));

    // Another application and back, through the title bar.
    mark = Mark();
    const Window other = X->CreateWindow("Altro programma", 300, 200);
    X->RequestActivate(other);
    // The click comes once the other window is up on the screen, as a user clicks back only
    // after seeing it: mutter, while it still fades and zooms the new window in, can take the
    // press on the viewer's title bar for a press on no window at all, and the viewer stays
    // behind.
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == other && X->OnScreen(other); }));
    ClickTitleBar(viewer);
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
    X->DestroyWindow(other);

    // The interval dialog closes (Enter presses its OK).
    ClickControl("FormImages", "BtnPlay");
    ASSERT_FALSE(WaitLine("shown FormOpzioni", mark).empty());
    const Window dialog = FormWindow("FormOpzioni");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == dialog; }));
    X->Key("Return", dialog);
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));
    EXPECT_FALSE(HasLine("activate", mark));
}

// The echo of a closing box is not an entry; a later title-bar click into the viewer is.
TEST_P(ActivationTest, EnteringThroughTheTitleBarAfterTheAboutBoxRestarts) {
    ASSERT_NO_FATAL_FAILURE(OpenViewer());
    ASSERT_NO_FATAL_FAILURE(Step("TBtnAvanti", "File n. 2"));
    ASSERT_NO_FATAL_FAILURE(Step("TBtnAvanti", "File n. 3"));
    ASSERT_NO_FATAL_FAILURE(BackToChooser());
    size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    ClickControl("AboutBox", "OKButton");
    const Window chooser = FormWindow("FormApri");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }));

    mark = Mark();
    ClickTitleBar(Viewer);
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == Viewer; }));
    EXPECT_TRUE(WaitInfo("File n. 1", mark));
    ASSERT_NO_FATAL_FAILURE(Step("TBtnAvanti", "File n. 2"));
}

TEST_P(ActivationTest, AprBringsBackAMinimizedViewerMaximizedAndActive) {
    ASSERT_NO_FATAL_FAILURE(OpenViewer());
    ASSERT_NO_FATAL_FAILURE(BackToChooser());
    X->Minimize(Viewer);
    ASSERT_TRUE(WaitUntil([&] { return X->Iconic(Viewer); }));
    const size_t mark = Mark();
    ClickControl("FormApri", "BtnApri");
    EXPECT_TRUE(WaitInfo("File n. 1", mark));
    EXPECT_TRUE(WaitUntil([&] {
        return !X->Iconic(Viewer) && X->Viewable(Viewer) && X->ActiveWindow() == Viewer &&
               X->HasState(Viewer, "_NET_WM_STATE_MAXIMIZED_VERT");
    })) << "iconic " << X->Iconic(Viewer) << ", active " << (X->ActiveWindow() == Viewer);
    EXPECT_EQ(WaitViewerOnScreen(), "") << "back from the taskbar";
}

INSTANTIATE_TEST_SUITE_P(Managers, ActivationTest, ::testing::ValuesIn(KManagers),
                         TManagerName());

} // namespace
