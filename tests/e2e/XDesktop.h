// SPDX-License-Identifier: MIT
#pragma once
// A private X display with a window manager, and what the tests do through it: find and
// measure windows, read their window-manager properties, click and type through XTest, and
// ask the window manager for state changes through EWMH messages.

#include "Processes.h"

#include <functional>
#include <string>
#include <vector>

// Xlib's own names for these, without its macros (None, Bool, Status) that clash with the
// test framework's.
typedef struct _XDisplay Display;
typedef unsigned long Window;

struct TBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const TBox&) const = default;
};

struct TExtents {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

class TXDesktop {
public:
    // Starts a session bus of its own, Xvfb on a free display and the window manager
    // ("openbox", "icewm", "xfwm4", "mutter", "kwin_x11", "kwin_x11_gl": kwin compositing
    // with OpenGL) on it, or mutter's headless Wayland
    // session with its Xwayland ("mutter-wayland"), and waits until the manager has taken the
    // screen.
    // Screen: Xvfb's screen, "WIDTHxHEIGHTxDEPTH".
    TXDesktop(const std::string& WindowManager, const std::string& WorkDir,
              const std::string& Screen = "1280x1024x24");
    ~TXDesktop();
    TXDesktop(const TXDesktop&) = delete;
    TXDesktop& operator=(const TXDesktop&) = delete;

    std::string DisplayName() const { return ":" + std::to_string(FDisplayNumber); }
    // What a program started in this session has in its environment besides DISPLAY
    // ("NAME=value", "NAME=" unsets): empty for an X11 session.
    const std::vector<std::string>& SessionEnvironment() const { return FSession; }
    Display* Dpy() const { return FDpy; }
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Window properties.
    bool Viewable(Window w);
    std::string Title(Window w);
    std::vector<std::string> AtomList(Window w, const char* Property);
    bool HasState(Window w, const char* State);
    // The window a window belongs to (WM_TRANSIENT_FOR), 0 for none; a property's cardinals.
    Window TransientFor(Window w);
    std::vector<long> Cardinals(Window w, const char* Property);
    bool Iconic(Window w);
    Window ActiveWindow();
    // Whether the frame of one window is stacked above that of another.
    bool StackedAbove(Window Upper, Window Lower);
    // Whether the manager lists one client above another (_NET_CLIENT_LIST_STACKING, bottom to
    // top): its own stacking, also where the X server's order of frames does not show it
    // (Xwayland).
    bool ListedAbove(Window Upper, Window Lower);
    // Client area and outer frame, in root coordinates.
    TBox ClientBox(Window w);
    TExtents FrameExtents(Window w);
    TBox FrameBox(Window w);

    // The window the title text is drawn in: the widest short window of the frame above the
    // client area (openbox's label).
    TBox TitleLabel(Window Client);

    // Input, through XTest, at root coordinates; a click waits until no client holds the
    // pointer.
    void MoveTo(int X, int Y);
    // Returns once the window manager has handled everything sent to it before: it is asked
    // for the frame of a window of the test's own and answers in turn. False when it gave no
    // answer in time, or does not answer such requests (kwin_x11).
    bool SyncManager();
    // Runs before each click and each request below (the test's wait for the program and
    // the manager to settle, as they have by the time a user acts).
    std::function<void()> BeforeInput;
    void Click(int X, int Y, unsigned Button = 1);
    void DoubleClick(int X, int Y);
    // A key typed into a window: sent once the window holds the keyboard focus, which a
    // manager may give it a little after it has named it the active window.
    void Key(const char* KeySym, Window Into);
    // Whether the keyboard focus is on the window or inside it.
    bool HasFocus(Window w);
    // Whether no client holds the pointer (a window manager deciding whether a press on a
    // title bar starts a move holds it until the release has been seen).
    bool PointerFree();

    // Window-manager requests, as a pager or taskbar sends them.
    void SetMaximized(Window w, bool On);
    void Minimize(Window w);
    void RequestActivate(Window w);
    // The window's close box, as a taskbar's close entry asks for it.
    void RequestClose(Window w);
    // Pings a window as a window manager does (_NET_WM_PING): the seconds until its answer
    // reaches the root window, or a negative number when none came within Seconds.
    double Ping(Window w, double Seconds);

    // A plain window of the test's own with a title (another application, to switch to).
    Window CreateWindow(const std::string& Title, int Width, int Height);
    // A magenta window over Area that no manager frames or moves (a menu, a tooltip), mapped.
    Window Cover(const TBox& Area);
    void DestroyWindow(Window w);

    // The root window's pixels in a rectangle, 0xRRGGBB per pixel, row by row.
    std::vector<unsigned long> Pixels(const TBox& Area);
    // A window's own pixels in a rectangle of it (what its client drew into it, whatever the
    // screen shows), 0xRRGGBB; empty when they cannot be read.
    std::vector<unsigned long> WindowPixels(Window w, const TBox& Area);
    // Whether the screen shows the window's own picture over its whole client area, as a user
    // sees a window that has come up: drawn, and with no effect of the manager's still running
    // over it (a compositing manager fading or zooming it in). X11 sessions: under Xwayland
    // the root window does not hold the screen.
    bool OnScreen(Window w);

private:
    unsigned long A(const char* name);
    void WaitPointerFree();
    int FDisplayNumber = -1;
    TChild FServer;
    TChild FBus;
    TChild FManager;
    std::vector<std::string> FSession;
    Display* FDpy = nullptr;
    // Whether the manager answers SyncManager's request: known after the first one.
    enum class TSync { Unknown, Answers, Silent };
    TSync FSync = TSync::Unknown;
};
