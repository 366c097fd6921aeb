// SPDX-License-Identifier: MIT
// What the program runs on, and what every window carries: in a Wayland session that offers
// X11 (Xwayland) it places its windows on X11; with no X11 at all it says so; each window
// shows the program picture.

#include "Desktop.h"

#include <fstream>
#include <iterator>

namespace {

class PlatformTest : public TDesktopTest {};

// A Wayland session with X11 beside it: the platform is X11 unless the user chose one.
TEST_F(PlatformTest, AWaylandSessionWithX11RunsOnX11UnlessThePlatformIsChosen) {
    Launch(Folder("pics", {"a.jpg"}), {"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland",
                                       "WAYLAND_DISPLAY=wayland-pictavo-none"});
    EXPECT_TRUE(HasLine("platform xcb", 0));
}

TEST_F(PlatformTest, WithNoX11TheProgramSaysSo) {
    TChild program(TSpawn{{PICTAVO_PROGRAM},
                          {"DISPLAY=", "QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland",
                           "WAYLAND_DISPLAY=wayland-pictavo-none", "HOME=" + FWorkDir},
                          FWorkDir,
                          FWorkDir + "/program.log"});
    EXPECT_EQ(program.Wait(60), 1);
    std::ifstream in(FWorkDir + "/program.log");
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "ZRVImmag: this Wayland session offers no X11 display (DISPLAY is not set). "
                    "The program needs X11 to place its windows: enable Xwayland in the session, "
                    "or start it from an X11 session.\n");
}

// GNOME's Wayland session, the program started as if no X11 were offered: the same words go
// to standard error and into a message window on the Wayland compositor. The session's end
// with the window still up ends the program with status 1.
class WaylandNoticeTest : public TDesktopTest {
protected:
    std::string Manager() const override { return "mutter-wayland"; }
};

TEST_F(WaylandNoticeTest, WithNoX11TheWordsAreAlsoAWindow) {
    std::vector<std::string> env{"DISPLAY=", "PICTAVO_TRACE=" + FWorkDir + "/trace",
                                 "HOME=" + FWorkDir};
    env.insert(env.end(), X->SessionEnvironment().begin(), X->SessionEnvironment().end());
    TChild program(TSpawn{{PICTAVO_PROGRAM}, env, FWorkDir, FWorkDir + "/program.log"});
    EXPECT_FALSE(WaitLine("notice shown", 0, 60).empty()) << program.Describe();
    std::ifstream in(FWorkDir + "/program.log");
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "ZRVImmag: this Wayland session offers no X11 display (DISPLAY is not set). "
                    "The program needs X11 to place its windows: enable Xwayland in the session, "
                    "or start it from an X11 session.\n");
    X.reset();
    EXPECT_EQ(program.Wait(60), 1) << program.Describe();
}

// The program picture (32 x 32) as _NET_WM_ICON on the chooser, the viewer, the about box
// and a message box, not one colour.
TEST_F(PlatformTest, EveryWindowCarriesTheProgramPicture) {
    Launch(Folder("pics", {"a.jpg"}, "cut-in-table.jpg"));
    auto expectIcon = [&](Window w, const char* what) {
        const auto icon = X->Cardinals(w, "_NET_WM_ICON");
        ASSERT_GE(icon.size(), 2u) << what << " has no icon";
        EXPECT_EQ(icon[0], 32) << what;
        EXPECT_EQ(icon[1], 32) << what;
        ASSERT_GE(icon.size(), 2u + 32 * 32) << what;
        bool varied = false;
        for (size_t i = 3; i < 2 + 32 * 32; ++i)
            varied = varied || icon[i] != icon[2];
        EXPECT_TRUE(varied) << what << ": one colour";
    };
    expectIcon(FormWindow("FormApri"), "the chooser");

    size_t mark = Mark();
    ClickControl("FormApri", "BitBtn1");
    ASSERT_FALSE(WaitLine("shown AboutBox", mark).empty());
    const Window about = FormWindow("AboutBox");
    ASSERT_TRUE(WaitUntil([&] { return X->ActiveWindow() == about; }));
    expectIcon(about, "the about box");
    ClickControl("AboutBox", "OKButton");
    ASSERT_TRUE(WaitUntil([&] { return !X->Viewable(about); }));

    mark = Mark();
    ClickControl("FormApri", "BtnApri");
    const TOpenBox box = WaitBox(mark);
    ASSERT_NE(box.Win, 0u);
    expectIcon(box.Win, "the message box");
    CloseBox(box);
    ASSERT_FALSE(WaitLine("shown FormImages", mark).empty());
    expectIcon(FormWindow("FormImages"), "the viewer");
}

} // namespace
