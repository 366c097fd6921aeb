// SPDX-License-Identifier: MIT
#pragma once
// The fixture of the end-to-end tests: a private X display with a window manager, picture
// folders in a temporary directory, and the built program started in one of them. The program
// writes its trace (PICTAVO_TRACE) to a file the fixture reads; "xdg-open" on its PATH is a
// stand-in that records the links it is asked to open.

#include "Processes.h"
#include "XDesktop.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class TDesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The window manager the case runs under.
    virtual std::string Manager() const { return "openbox"; }
    // The X screen's size and depth, as Xvfb takes it.
    virtual std::string ScreenSize() const { return "1280x1024x24"; }

    // A folder under the work directory holding copies of a fixture picture under each name;
    // its full path.
    std::string Folder(const std::string& Name, const std::vector<std::string>& Pictures,
                       const std::string& Fixture = "baseline-420.jpg");
    // Starts the program in a folder and waits for the chooser on screen; Environment is set
    // over the program's usual one ("NAME=" unsets).
    void Launch(const std::string& FolderPath, const std::vector<std::string>& Environment = {});

    // The trace so far; lines from a mark on; the first one from a mark that starts with a
    // prefix, waited for (empty when it never came).
    std::vector<std::string> Lines() const;
    size_t Mark() const { return Lines().size(); }
    std::string WaitLine(const std::string& Prefix, size_t From, double Seconds = 30) const;
    bool HasLine(const std::string& Prefix, size_t From) const;
    int CountLines(const std::string& Prefix, size_t From) const;

    // A form's window, once it has been shown; a named control's place on the root window.
    Window FormWindow(const std::string& Form) const;
    TBox Place(const std::string& Form, const std::string& Control) const;
    void ClickControl(const std::string& Form, const std::string& Control);
    void DoubleClickControl(const std::string& Form, const std::string& Control);
    // Clicks the middle of a window's title bar (away from its buttons).
    void ClickTitleBar(Window w);

    // Waits for a message box opened after a mark, for the window manager to make it the
    // active window; its window and text.
    struct TOpenBox {
        Window Win = 0;
        std::string Text;
    };
    TOpenBox WaitBox(size_t From, double Seconds = 30);
    // Answers the open box with Enter and waits until it is gone.
    void CloseBox(const TOpenBox& Box);
    // Waits for the viewer's info line to show a caption, after a mark.
    bool WaitInfo(const std::string& Caption, size_t From, double Seconds = 30) const;
    // Starts the program on a folder of two pictures, presses "Apri" and waits until the
    // manager has maximized the framed viewer as wide as the screen; Viewer is its window.
    void OpenViewerMaximized(Window& Viewer);
    // Links handed to the stand-in opener, in order.
    std::vector<std::string> OpenedLinks() const;

    void WaitRequestsDelivered();
    // A length or place in the windows' own pixels, in device pixels.
    int ToDevice(int v) const { return static_cast<int>(std::lround(v * Scale)); }

    // Device pixels per pixel of the program's windows (a screen set to 2x, say): the
    // trace's places are in the windows' own pixels, the X server's in device pixels.
    double Scale = 1;

    // What the screen shows over the viewer's whole client area, read from the root window:
    // the toolbar's colour to its right edge, the picture's rectangle (the last place the trace
    // gave it) as the program drew it to its last column and row, the form's colour beside and
    // below it. Empty when the screen shows all that, else what it shows instead.
    std::string ViewerScreenFault() const;
    // Waits until the screen shows the whole viewer; the last fault seen otherwise.
    std::string WaitViewerOnScreen(double Seconds = 10) const;

    std::string FWorkDir;
    std::unique_ptr<TXDesktop> X;
    TChild Program;
};

// The window managers the window cases run under: two small ones, and those of Xfce, GNOME
// (on X11) and KDE.
inline constexpr const char* KManagers[] = {"openbox", "icewm", "xfwm4", "mutter", "kwin_x11"};

// A case's name for the manager it runs under (letters, digits and underscores only:
// "mutter-wayland" is "mutterwayland").
struct TManagerName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        std::string name;
        for (const char* c = info.param; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_')
                name += *c;
        return name;
    }
};

// Frame numbers compared within a pixel: centring divides by two.
#define EXPECT_NEAR_PX(a, b) EXPECT_LE(std::abs((a) - (b)), 1) << #a " is " << (a) << ", " #b " is " << (b)
