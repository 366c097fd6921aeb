// SPDX-License-Identifier: MIT
// One walk through the whole program as a user takes it, ending with the chooser's close
// button ending the program.

#include "Desktop.h"

#include <algorithm>

namespace {

// Under openbox, and in GNOME's Wayland session (mutter with Xwayland), where Qt's Wayland
// plugin is installed and the program must still run on X11.
class WalkTest : public TDesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Manager() const override { return GetParam(); }
};

TEST_P(WalkTest, ChooserViewerSlideshowAboutAndAMailLink) {
    size_t mark = Mark();
    Launch(Folder("pics", {"a.jpg", "b.jpg", "c.jpg"}));
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1 - Nome File : a.jpg", mark));
    const Window viewer = FormWindow("FormImages");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == viewer; }));

    // Steps both ways, wrapping.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"TBtnAvanti", "File n. 2 - Nome File : b.jpg"},
        {"TBtnAvanti", "File n. 3 - Nome File : c.jpg"},
        {"TBtnAvanti", "File n. 1 - Nome File : a.jpg"},
        {"TBtnIndietro", "File n. 3 - Nome File : c.jpg"},
        {"TBtnIndietro", "File n. 2 - Nome File : b.jpg"},
    };
    for (const auto& [button, caption] : steps) {
        mark = Mark();
        ClickControl("FormImages", button);
        ASSERT_TRUE(WaitInfo(caption, mark)) << button << " -> " << caption;
        EXPECT_EQ(WaitViewerOnScreen(), "") << button << " -> " << caption;
    }

    // The slideshow, its interval set in the dialog (one second, the arrows' floor).
    mark = Mark();
    ClickControl("FormImages", "BtnPlay");
    ASSERT_FALSE(WaitLine("shown FormOpzioni", mark).empty());
    const Window dialog = FormWindow("FormOpzioni");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == dialog; }));
    X->Key("Return", dialog);
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(dialog); }));
    EXPECT_TRUE(WaitInfo("File n. 3", mark));
    EXPECT_TRUE(WaitInfo("File n. 1", mark));
    ClickControl("FormImages", "BtnPlay"); // stops it
    mark = Mark();
    EXPECT_FALSE(WaitInfo("File n.", Mark(), 3)) << "the slideshow went on";
    EXPECT_EQ(WaitViewerOnScreen(), "") << "after the slideshow";

    // Back to the chooser, the about box and one of its links.
    ClickControl("FormImages", "TBtnDirs");
    const Window chooser = FormWindow("FormApri");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == chooser; }));
    mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    ClickControl("AboutBox", "LMDSimpleLabel1");
    ASSERT_TRUE(WaitUntil([&] { return !OpenedLinks().empty(); }));
    EXPECT_EQ(OpenedLinks().front().rfind("mailto:", 0), 0u) << OpenedLinks().front();
    ClickControl("AboutBox", "OKButton");
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(about); }));

    // The chooser's close button ends the program.
    ClickControl("FormApri", "BitBtn2");
    EXPECT_EQ(Program.Wait(30), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WalkTest, ::testing::Values("openbox", "mutter-wayland"),
                         [](const auto& session) {
                             std::string name = session.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
