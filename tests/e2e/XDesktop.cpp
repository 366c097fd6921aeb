// SPDX-License-Identifier: MIT
#include "XDesktop.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Reads the display number Xvfb writes to the -displayfd pipe once it accepts clients.
int ReadDisplayNumber(int fd, double seconds) {
    // Collects bytes until a newline arrives, since one read may return part of the number: "1"
    // then "02\n" join to "102\n", and stoi stops at the newline. Without the newline check the
    // first piece would pass for the whole number.
    std::string text;
    const double end = MonotonicSeconds() + seconds;
    while (text.find('\n') == std::string::npos && MonotonicSeconds() < end) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms slices bring the loop back to its deadline even while the pipe stays silent.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero means the write end is closed, as when Xvfb exits early, so the wait ends at once
        // instead of running out its time. This depends on the constructor closing its own copy of
        // that end.
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    if (text.empty())
        throw std::runtime_error("Xvfb did not report a display");
    return std::stoi(text);
}

// An X error (a window gone between two queries) is not the test's failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

namespace {
// How each manager is started on a display of its own.
std::vector<std::string> ManagerCommand(const std::string& manager) {
    // mutter on X11 reads a window's pixmap into its texture over one connection and clears the
    // window's damage over another, where the clearing waits in its output buffer until the
    // next turn of its main loop; a client's drawing the server takes in between is cleared
    // without ever being read, no damage is reported for it, and the screen keeps the window's
    // older picture until the client draws again. With llvmpipe on a busy machine a paint takes
    // long enough for a repaint after a resize to land there. Synchronous X calls send the
    // clearing before the pixmap is read.
    if (manager == "mutter")
        return {"mutter", "--replace", "--x11", "--sm-disable", "--sync"};
    if (manager == "kwin_x11" || manager == "kwin_x11_gl")
        return {"kwin_x11", "--replace"};
    if (manager == "xfwm4")
        return {"xfwm4", "--replace", "--compositor=off", "--sm-client-disable"};
    return {manager};
}

// kwin's compositing: OpenGL (Mesa's software renderer on Xvfb) for "kwin_x11_gl"; for
// "kwin_x11" none, or what PICTAVO_E2E_KWIN_COMPOSE names.
std::string KwinCompositing(const std::string& manager) {
    if (manager == "kwin_x11_gl")
        return "O2";
    const char* chosen = std::getenv("PICTAVO_E2E_KWIN_COMPOSE");
    // A variable that is set but empty counts as unset and gives "N".
    return chosen && *chosen ? chosen : "N";
}
} // namespace

// Brings up a private desktop in the order its parts depend on each other, and returns once a
// window has really been framed. Under Xvfb the order is server, bus, manager; in the Wayland
// session it is bus, then mutter, which itself provides the X display. A part that does not come
// up in time ends in a runtime_error.
TXDesktop::TXDesktop(const std::string& manager, const std::string& workDir,
                     const std::string& screen) {
    const std::string runtime = workDir + "/runtime";
    std::filesystem::create_directories(runtime);
    // The runtime directory is meant to be open to its owner alone (mode 0700), and programs that
    // use XDG_RUNTIME_DIR may complain about or refuse a looser one.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // A session bus of the case's own: the desktops' managers talk to their settings
    // services over it. The services it starts get its environment (the display).
    const std::string bus = workDir + "/bus";
    const std::string address = "unix:path=" + bus;
    auto startBus = [&](const std::string& display) {
        FBus = TChild(TSpawn{{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--address=" + address},
                             {"HOME=" + workDir, "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                              "WAYLAND_DISPLAY=", "NO_AT_BRIDGE=1", "GTK_A11Y=none",
                              "XDG_RUNTIME_DIR=" + runtime},
                             workDir,
                             workDir + "/dbus.log"});
        // The daemon creates the socket file when it starts listening, so the file's presence is
        // the sign that clients can connect.
        if (!WaitUntil([&] { return access(bus.c_str(), F_OK) == 0; }, 60))
            throw std::runtime_error("the session bus did not start");
    };
    const std::vector<std::string> managerEnvironment{
        "HOME=" + workDir, "XDG_CONFIG_HOME=" + workDir + "/config",
        "XDG_CACHE_HOME=" + workDir + "/cache", "XDG_RUNTIME_DIR=" + runtime,
        "DBUS_SESSION_BUS_ADDRESS=" + address,
        // kwin and its helpers are Qt programs: on this display; no accessibility bus
        // (starting one costs each case seconds).
        "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=", "KWIN_COMPOSE=" + KwinCompositing(manager),
        "NO_AT_BRIDGE=1", "GTK_A11Y=none"};

    if (manager == "mutter-wayland") {
        // GNOME's Wayland session: mutter as the Wayland server of a virtual monitor, with
        // Xwayland for X11 clients; the X display and its authority file are mutter's.
        startBus("");
        // A copy, because the display entry differs between the two branches: here no X display
        // exists until mutter has started Xwayland.
        auto env = managerEnvironment;
        env.emplace_back("DISPLAY=");
        FManager = TChild(TSpawn{{"mutter", "--headless", "--wayland", "--virtual-monitor",
                                  "1280x1024", "--sm-disable"},
                                 env, workDir, workDir + "/mutter.log"});
        std::string authority;
        // Three things must be there before a client can connect: the display number from mutter's
        // log, Xwayland's authority file and the Wayland socket. They appear at different moments,
        // so the log and the directory are read afresh on each poll until the three are found
        // together.
        const bool up = WaitUntil(
            [&] {
                std::ifstream log(workDir + "/mutter.log");
                for (std::string l; std::getline(log, l);) {
                    const auto at = l.find("Using public X11 display :");
                    // The searched text is 26 characters long, so at + 26 is the first digit after
                    // the colon; stoi ignores what follows the number.
                    if (at != std::string::npos)
                        FDisplayNumber = std::stoi(l.substr(at + 26));
                }
                for (const auto& e : std::filesystem::directory_iterator(runtime))
                    if (e.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                        authority = e.path().string();
                return FDisplayNumber >= 0 && !authority.empty() &&
                       std::filesystem::exists(runtime + "/wayland-0");
            },
            60);
        if (!up)
            throw std::runtime_error("mutter's Wayland session did not start");
        FSession = {"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0",
                    "XDG_RUNTIME_DIR=" + runtime, "XAUTHORITY=" + authority};
        // Xlib looks up the authority file in this process's own environment while connecting, so
        // the variable has to be set before XOpenDisplay. It is removed right after, so that it
        // does not reach later connections or children.
        setenv("XAUTHORITY", authority.c_str(), 1);
        // Xlib's default handler ends the process on an X error. With this one a query on a
        // vanished window returns a failure status instead, which the query methods below rely on.
        XSetErrorHandler(IgnoreXError);
        FDpy = XOpenDisplay(DisplayName().c_str());
        unsetenv("XAUTHORITY");
        if (!FDpy)
            throw std::runtime_error("cannot open Xwayland's " + DisplayName());
    } else {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        FServer = TChild(TSpawn{{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 screen, "-nolisten", "tcp", "-noreset"},
                                {},
                                "",
                                workDir + "/xvfb.log",
                                fds[1]});
        // Must follow the spawn, which passes this descriptor on to Xvfb. Were it left open here,
        // the read end would not see end of file if Xvfb died.
        close(fds[1]);
        try {
            FDisplayNumber = ReadDisplayNumber(fds[0], 60);
        } catch (...) {
            close(fds[0]);
            throw;
        }
        close(fds[0]);
        XSetErrorHandler(IgnoreXError);
        FDpy = XOpenDisplay(DisplayName().c_str());
        if (!FDpy)
            throw std::runtime_error("cannot open " + DisplayName());
        // The bus waits for the display number here, because the services it starts inherit
        // DISPLAY from it.
        startBus(DisplayName());
        auto env = managerEnvironment;
        env.emplace_back("DISPLAY=" + DisplayName());
        FManager = TChild(TSpawn{ManagerCommand(manager), env, workDir,
                                 workDir + "/" + manager + ".log"});
    }
    // The manager has taken the screen once it names itself on the root window.
    const Atom check = A("_NET_SUPPORTING_WM_CHECK");
    const bool up = WaitUntil(
        [&] {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            // Without the property the call leaves data null, so n is looked at only after data
            // has been checked. The property queries below follow the same pattern, and XFree
            // releases what Xlib allocated.
            XGetWindowProperty(FDpy, DefaultRootWindow(FDpy), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &n, &after, &data);
            const bool found = data && n == 1;
            if (data)
                XFree(data);
            return found;
        },
        60);
    if (!up)
        throw std::runtime_error(manager + " did not start");
    // It manages windows once a probe window gets a frame; a probe mapped while it was still
    // starting may be passed over, so a new one is tried every few seconds.
    bool managing = false;
    // Up to 60 probes of at most a second each, so about a minute in all. A top extent above zero
    // means the manager has put a title bar on the probe; the probe is destroyed whether or not
    // that happened.
    for (int attempt = 0; attempt < 60 && !managing; ++attempt) {
        const Window probe = CreateWindow("probe", 100, 100);
        managing = WaitUntil([&] { return FrameExtents(probe).Top > 0; }, 1);
        DestroyWindow(probe);
    }
    if (!managing)
        throw std::runtime_error(manager + " does not manage windows");
}

// The connection is closed while the server still runs: Xlib treats a lost server as fatal and
// would end the test process. The server goes last so that the manager and the bus's services do
// not lose their display first.
TXDesktop::~TXDesktop() {
    if (FDpy)
        XCloseDisplay(FDpy);
    FManager.Stop();
    FBus.Stop();
    FServer.Stop();
}

// False asks the server to create the atom if it is not known yet, so a name no manager has used
// still yields a valid atom and simply matches no property.
unsigned long TXDesktop::A(const char* name) { return XInternAtom(FDpy, name, False); }

int TXDesktop::ScreenWidth() const { return DisplayWidth(FDpy, DefaultScreen(FDpy)); }
int TXDesktop::ScreenHeight() const { return DisplayHeight(FDpy, DefaultScreen(FDpy)); }

// IsViewable requires the window and its ancestors to be mapped, so a client inside an unmapped
// frame counts as not viewable. A destroyed window gives false as well.
bool TXDesktop::Viewable(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(FDpy, w, &a))
        return false;
    return a.map_state == IsViewable;
}

// The length 1024 counts 32-bit units, so up to 4096 bytes of title are read; n then counts bytes.
// A missing property, or one of another type, gives an empty title.
std::string TXDesktop::Title(Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(FDpy, w, A("_NET_WM_NAME"), 0, 1024, False, A("UTF8_STRING"), &type,
                           &format, &n, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return title;
}

std::vector<std::string> TXDesktop::AtomList(Window w, const char* property) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    if (XGetWindowProperty(FDpy, w, A(property), 0, 1024, False, XA_ATOM, &type, &format, &n,
                           &after, &data) == Success &&
        data) {
        // Xlib hands format 32 data over as an array of longs, even where a long has 64 bits, so
        // the cast to Atom, itself an unsigned long, fits. The casts in the other property readers
        // rest on the same rule.
        const auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < n; ++i) {
            char* name = XGetAtomName(FDpy, atoms[i]);
            if (name) {
                names.emplace_back(name);
                XFree(name);
            }
        }
        XFree(data);
    }
    return names;
}

Window TXDesktop::TransientFor(Window w) {
    Window owner = 0;
    if (!XGetTransientForHint(FDpy, w, &owner))
        return 0;
    return owner;
}

// Reads up to 1 << 20 values, enough for large properties. An empty result may mean an empty
// property, a missing one, another type or a window that is gone.
std::vector<long> TXDesktop::Cardinals(Window w, const char* property) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(FDpy, w, A(property), 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &n, &after, &data) == Success &&
        data) {
        const auto* v = reinterpret_cast<long*>(data);
        values.assign(v, v + n);
        XFree(data);
    }
    return values;
}

// Compares places in the manager's own list, which runs from bottom to top: with {a, b, c}, c is
// above a because 2 > 0. If either window is not listed the answer is false, so a false result
// does not prove the opposite order. StackedAbove asks the server's window tree instead.
bool TXDesktop::ListedAbove(Window upper, Window lower) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long at[2] = {-1, -1};
    if (XGetWindowProperty(FDpy, DefaultRootWindow(FDpy), A("_NET_CLIENT_LIST_STACKING"), 0,
                           1 << 16, False, XA_WINDOW, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        const auto* v = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < n; ++i) {
            if (v[i] == upper)
                at[0] = static_cast<long>(i);
            if (v[i] == lower)
                at[1] = static_cast<long>(i);
        }
        XFree(data);
    }
    return at[0] >= 0 && at[1] >= 0 && at[0] > at[1];
}

bool TXDesktop::HasState(Window w, const char* state) {
    for (const auto& s : AtomList(w, "_NET_WM_STATE"))
        if (s == state)
            return true;
    return false;
}

bool TXDesktop::Iconic(Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    const Atom wmState = A("WM_STATE");
    bool iconic = false;
    // WM_STATE is both the name and the type of this property. Its first value is the state; a
    // window without the property counts as not iconic.
    if (XGetWindowProperty(FDpy, w, wmState, 0, 2, False, wmState, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        iconic = n >= 1 && reinterpret_cast<long*>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

Window TXDesktop::ActiveWindow() {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    Window w = 0;
    if (XGetWindowProperty(FDpy, DefaultRootWindow(FDpy), A("_NET_ACTIVE_WINDOW"), 0, 1, False,
                           XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data) {
        if (n == 1)
            w = reinterpret_cast<Window*>(data)[0];
        XFree(data);
    }
    return w;
}

// A reparenting manager puts clients inside frames, so the clients are not siblings and their
// order shows only in their frames. Both frames are looked up among the root's children, and the
// higher index is nearer the top. A window that is not found gives false.
bool TXDesktop::StackedAbove(Window upper, Window lower) {
    // Each client's frame: its ancestor that is a child of the root.
    auto frame = [&](Window w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        while (XQueryTree(FDpy, w, &root, &parent, &children, &n) && parent != root) {
            if (children)
                XFree(children);
            // Cleared so that a failing XQueryTree in the next round does not leave a freed
            // pointer to be freed again after the loop.
            children = nullptr;
            w = parent;
        }
        if (children)
            XFree(children);
        return w;
    };
    const Window a = frame(upper), b = frame(lower);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(FDpy, DefaultRootWindow(FDpy), &root, &parent, &children, &n))
        return false;
    // Bottom to top.
    int ia = -1, ib = -1;
    for (unsigned i = 0; i < n; ++i) {
        if (children[i] == a)
            ia = static_cast<int>(i);
        if (children[i] == b)
            ib = static_cast<int>(i);
    }
    if (children)
        XFree(children);
    return ia >= 0 && ib >= 0 && ia > ib;
}

TBox TXDesktop::ClientBox(Window w) {
    XWindowAttributes a;
    TBox box;
    if (!XGetWindowAttributes(FDpy, w, &a))
        return box;
    Window child;
    // The attributes give a position relative to the parent, which is the frame once a manager has
    // reparented the window. Translating the window's own 0,0 to the root gives screen
    // coordinates.
    XTranslateCoordinates(FDpy, w, DefaultRootWindow(FDpy), 0, 0, &box.Left, &box.Top, &child);
    box.Width = a.width;
    box.Height = a.height;
    return box;
}

TExtents TXDesktop::FrameExtents(Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    TExtents e;
    if (XGetWindowProperty(FDpy, w, A("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success &&
        data) {
        if (n == 4) {
            const auto* v = reinterpret_cast<long*>(data);
            // The property holds left, right, top, bottom in that order, and the positional
            // initializer depends on TExtents declaring its fields the same way.
            e = TExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3])};
        }
        XFree(data);
    }
    return e;
}

TBox TXDesktop::FrameBox(Window w) {
    const TBox c = ClientBox(w);
    const TExtents e = FrameExtents(w);
    // For example, a 400x300 client at 100,150 with extents left 4, right 4, top 24, bottom 4
    // gives a 408x328 frame at 96,126.
    return TBox{c.Left - e.Left, c.Top - e.Top, c.Width + e.Left + e.Right,
                c.Height + e.Top + e.Bottom};
}

void TXDesktop::MoveTo(int x, int y) {
    XTestFakeMotionEvent(FDpy, -1, x, y, CurrentTime);
    XSync(FDpy, False);
}

// The hook runs first, then the wait for a free pointer, then the move, so that the press lands
// after whatever the hook does. XSync returns when the server has processed the events, not when
// the program has reacted; callers must wait for the effect.
void TXDesktop::Click(int x, int y, unsigned button) {
    if (BeforeInput)
        BeforeInput();
    WaitPointerFree();
    MoveTo(x, y);
    XTestFakeButtonEvent(FDpy, button, True, CurrentTime);
    XTestFakeButtonEvent(FDpy, button, False, CurrentTime);
    XSync(FDpy, False);
}

void TXDesktop::DoubleClick(int x, int y) {
    if (BeforeInput)
        BeforeInput();
    WaitPointerFree();
    MoveTo(x, y);
    // Both clicks go out back to back, with no pointer check between them, so that they fall
    // within a toolkit's double-click time.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(FDpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(FDpy, 1, False, CurrentTime);
    }
    XSync(FDpy, False);
}

// Climbs from the focused window towards the root, because a toolkit may give the focus to a child
// of its top-level window. No focus (0) and PointerRoot are not windows and give false, and the
// climb stops after 16 levels.
bool TXDesktop::HasFocus(Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDpy, &focus, &revert);
    const Window root = DefaultRootWindow(FDpy);
    for (int depth = 0; focus != 0 && focus != PointerRoot && focus != root && depth < 16;
         ++depth) {
        if (focus == w)
            return true;
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(FDpy, focus, &r, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

// A faked key goes to whichever window has the focus, hence the wait. After ten seconds without it
// the key is sent all the same, and the message on stderr explains the failure that may follow.
// Only the bare key is pressed, without modifiers, so "A" arrives as a lower-case a.
void TXDesktop::Key(const char* keysym, Window into) {
    if (!WaitUntil([&] { return HasFocus(into); }, 10)) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(FDpy, &focus, &revert);
        std::fprintf(stderr, "e2e: window %lu never took the focus (focus on %lu, active %lu)\n",
                     into, focus, ActiveWindow());
    }
    const KeyCode code = XKeysymToKeycode(FDpy, XStringToKeysym(keysym));
    XTestFakeKeyEvent(FDpy, code, True, CurrentTime);
    XTestFakeKeyEvent(FDpy, code, False, CurrentTime);
    XSync(FDpy, False);
}

// Tests the pointer by grabbing it, which fails while another client holds it. A successful grab
// is released at once, and the XSync makes sure the release is processed before the caller's next
// input.
bool TXDesktop::PointerFree() {
    const int r = XGrabPointer(FDpy, DefaultRootWindow(FDpy), False, ButtonPressMask,
                               GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    if (r == GrabSuccess)
        XUngrabPointer(FDpy, CurrentTime);
    XSync(FDpy, False);
    return r == GrabSuccess;
}

void TXDesktop::WaitPointerFree() {
    // A press while a manager still holds the pointer after the last click (xfwm4 after a
    // press on a title bar) goes to the manager, and the window never sees it.
    WaitUntil([&] { return PointerFree(); }, 10);
}

namespace {
// Sends a request in the form window managers expect: a client message about w, delivered to the
// root with the substructure masks under which the manager listens. The fifth data slot stays zero
// from the memset.
void SendToRoot(Display* dpy, Window w, Atom type, long l0, long l1, long l2, long l3) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy, False);
}
} // namespace

void TXDesktop::SetMaximized(Window w, bool on) {
    if (BeforeInput)
        BeforeInput();
    // The first value is the action, 1 to add and 0 to remove. Both directions travel in one
    // message, so the window does not pass through a half-maximized state on request. The final 2
    // marks the request as coming from a pager, that is, from the user. The manager acts later, so
    // callers wait for the state.
    SendToRoot(FDpy, w, A("_NET_WM_STATE"), on ? 1 : 0,
               static_cast<long>(A("_NET_WM_STATE_MAXIMIZED_VERT")),
               static_cast<long>(A("_NET_WM_STATE_MAXIMIZED_HORZ")), 2);
}

void TXDesktop::Minimize(Window w) {
    if (BeforeInput)
        BeforeInput();
    XIconifyWindow(FDpy, w, DefaultScreen(FDpy));
    XSync(FDpy, False);
}

void TXDesktop::RequestClose(Window w) {
    if (BeforeInput)
        BeforeInput();
    // Here the timestamp comes first and the source (2, a pager) second; _NET_ACTIVE_WINDOW in
    // RequestActivate has them the other way round.
    SendToRoot(FDpy, w, A("_NET_CLOSE_WINDOW"), CurrentTime, 2, 0, 0);
}

void TXDesktop::RequestActivate(Window w) {
    if (BeforeInput)
        BeforeInput();
    SendToRoot(FDpy, w, A("_NET_ACTIVE_WINDOW"), 2, CurrentTime, 0, 0);
}

// Measures how long the program's event loop takes to answer a _NET_WM_PING, in seconds, or
// returns -1 if no answer comes in time. The figure includes the delay between two polls of
// WaitUntil.
double TXDesktop::Ping(Window w, double seconds) {
    const Window root = DefaultRootWindow(FDpy);
    XWindowAttributes attributes{};
    XGetWindowAttributes(FDpy, root, &attributes);
    // XSelectInput replaces the whole mask, so the one this connection already had is kept and put
    // back at the end.
    XSelectInput(FDpy, root, attributes.your_event_mask | StructureNotifyMask);
    static long stamp = 0;
    // A number of its own for each ping keeps a late answer to an earlier, timed-out ping from
    // being taken for this one.
    const long mine = ++stamp;
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = w;
    ping.xclient.message_type = A("WM_PROTOCOLS");
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = static_cast<long>(A("_NET_WM_PING"));
    ping.xclient.data.l[1] = mine;
    ping.xclient.data.l[2] = static_cast<long>(w);
    const auto start = std::chrono::steady_clock::now();
    XSendEvent(FDpy, w, False, NoEventMask, &ping);
    XFlush(FDpy);
    // The atoms are looked up beforehand because the predicate runs inside XCheckIfEvent, where
    // calling Xlib again is not allowed. Events that do not match stay in the queue.
    struct TWanted {
        Atom Protocols;
        Atom Ping;
        long Stamp;
    } wanted{A("WM_PROTOCOLS"), A("_NET_WM_PING"), mine};
    auto answer = [](Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* want = reinterpret_cast<const TWanted*>(arg);
        return e->type == ClientMessage && e->xclient.message_type == want->Protocols &&
               static_cast<Atom>(e->xclient.data.l[0]) == want->Ping &&
               e->xclient.data.l[1] == want->Stamp;
    };
    double elapsed = -1;
    WaitUntil(
        [&] {
            XEvent e;
            XSync(FDpy, False);
            if (!XCheckIfEvent(FDpy, &e, answer, reinterpret_cast<XPointer>(&wanted)))
                return false;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                          .count();
            return true;
        },
        seconds);
    XSelectInput(FDpy, root, attributes.your_event_mask);
    return elapsed;
}

// Sets the title twice: _NET_WM_NAME for managers that read UTF-8 and WM_NAME through XStoreName
// for older ones. On return the map request has reached the server, but the manager may not have
// framed the window yet. The caller destroys it.
Window TXDesktop::CreateWindow(const std::string& title, int width, int height) {
    const int screen = DefaultScreen(FDpy);
    const Window w = XCreateSimpleWindow(FDpy, DefaultRootWindow(FDpy), 0, 0,
                                         static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0,
                                         BlackPixel(FDpy, screen), WhitePixel(FDpy, screen));
    XChangeProperty(FDpy, w, A("_NET_WM_NAME"), A("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(FDpy, w, title.c_str());
    XMapWindow(FDpy, w);
    XSync(FDpy, False);
    return w;
}

Window TXDesktop::Cover(const TBox& area) {
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the manager from framing, moving or restacking the window, so it
    // covers exactly the given area. It stays until the caller passes it to DestroyWindow.
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF; // magenta: nothing the program draws
    const Window w = XCreateWindow(
        FDpy, DefaultRootWindow(FDpy), area.Left, area.Top, static_cast<unsigned>(area.Width),
        static_cast<unsigned>(area.Height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(FDpy, w);
    XSync(FDpy, False);
    return w;
}

void TXDesktop::DestroyWindow(Window w) {
    XDestroyWindow(FDpy, w);
    XSync(FDpy, False);
}

std::vector<unsigned long> TXDesktop::Pixels(const TBox& area) {
    return WindowPixels(DefaultRootWindow(FDpy), area);
}

// Returns colours row by row, so with a width of 100 the pixel at x 3, y 2 is element 203. The
// area is relative to w. An area reaching outside the window, or a window not viewable, makes
// XGetImage fail and gives an empty vector, which callers must tell from a picture.
std::vector<unsigned long> TXDesktop::WindowPixels(Window w, const TBox& area) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(FDpy, w, area.Left, area.Top,
                              static_cast<unsigned>(area.Width),
                              static_cast<unsigned>(area.Height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int y = 0; y < area.Height; ++y)
        for (int x = 0; x < area.Width; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool TXDesktop::OnScreen(Window w) {
    if (!Viewable(w))
        return false;
    const TBox client = ClientBox(w);
    if (client.Width <= 0 || client.Height <= 0)
        return false;
    const std::vector<unsigned long> own = WindowPixels(w, TBox{0, 0, client.Width, client.Height});
    return !own.empty() && Pixels(client) == own;
}

TBox TXDesktop::TitleLabel(Window client) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window w = client;
    // Up to the frame, a child of the root.
    while (XQueryTree(FDpy, w, &root, &parent, &children, &n) && parent != root) {
        if (children)
            XFree(children);
        children = nullptr;
        w = parent;
    }
    if (children)
        XFree(children);
    const TBox c = ClientBox(client);
    const int frameWidth = FrameBox(client).Width;
    TBox best;
    std::vector<Window> level{w};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<Window> next;
        for (Window v : level) {
            children = nullptr;
            if (XQueryTree(FDpy, v, &root, &parent, &children, &n)) {
                for (unsigned i = 0; i < n; ++i)
                    next.push_back(children[i]);
                if (children)
                    XFree(children);
            }
        }
        for (Window v : next) {
            const TBox b = ClientBox(v);
            if (Viewable(v) && b.Bottom() <= c.Top && b.Height < 40 && b.Height > 4 &&
                b.Width > best.Width && b.Width < frameWidth - 20)
                best = b;
        }
        level = next;
    }
    return best;
}

bool TXDesktop::SyncManager() {
    // kwin_x11 answers no such request for a window it does not manage: a manager that did not
    // answer the first one is not asked again in the session.
    if (FSync == TSync::Silent)
        return false;
    // A new window each time: a manager may answer only once for the same window.
    const Window probe = XCreateSimpleWindow(FDpy, DefaultRootWindow(FDpy), 0, 0, 10, 10, 0, 0, 0);
    const Atom extents = A("_NET_FRAME_EXTENTS");
    SendToRoot(FDpy, probe, A("_NET_REQUEST_FRAME_EXTENTS"), 0, 0, 0, 0);
    XSync(FDpy, False);
    const bool answered = WaitUntil([&] {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        const bool set = XGetWindowProperty(FDpy, probe, extents, 0, 4, False, AnyPropertyType,
                                            &type, &format, &n, &after, &data) == Success &&
                         type != None;
        if (data)
            XFree(data);
        return set;
    }, FSync == TSync::Answers ? 10 : 3);
    XDestroyWindow(FDpy, probe);
    XSync(FDpy, False);
    if (FSync == TSync::Unknown)
        FSync = answered ? TSync::Answers : TSync::Silent;
    return answered;
}
