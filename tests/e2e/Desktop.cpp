// SPDX-License-Identifier: MIT
#include "Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

void TDesktopTest::SetUp() {
    char dir[] = "/tmp/pictavo-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    FWorkDir = dir;
    fs::create_directories(FWorkDir + "/bin");
    // The shell's mailto opener, found through PATH: records its argument.
    const std::string opener = FWorkDir + "/bin/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << FWorkDir
                          << "/opened\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    X = std::make_unique<TXDesktop>(Manager(), FWorkDir, ScreenSize());
    X->BeforeInput = [this] { WaitRequestsDelivered(); };
}

// The program's own requests to activate a window reach the window system before the user's
// next click or request: a request still on its way then would be carried out after it and
// take the focus from the window just clicked, which no user is quick enough to see. A
// request has reached the server once the program has traced a focus change after it (the
// program reads the pointer from the server then, which answers only after handling all its
// earlier requests). A request the manager never answers is waited for a bounded time.
void TDesktopTest::WaitRequestsDelivered() {
    const bool delivered = WaitUntil([&] {
        const auto lines = Lines();
        bool pending = false;
        for (const auto& l : lines) {
            if (StartsWith(l, "request ") || StartsWith(l, "ask-again "))
                pending = true;
            else if (StartsWith(l, "focus "))
                pending = false;
        }
        return !pending;
    }, 10);
    if (!delivered)
        std::fprintf(stderr, "e2e: the program's last activation request had no answer\n");
    // And the manager has handled it, as it has by the time a user's hand gets to the mouse: a
    // manager that takes a request after the click may refuse the click's focus as older.
    if (!X->SyncManager())
        std::fprintf(stderr, "e2e: the window manager did not answer a frame request\n");
}

void TDesktopTest::TearDown() {
    Program.Stop();
    X.reset();
    // PICTAVO_E2E_KEEP set: every case keeps its folder (to read or record its trace).
    if (!HasFailure() && !std::getenv("PICTAVO_E2E_KEEP")) {
        // A service the session bus started for the manager (xfwm4's settings daemon) may
        // still be writing its files there a moment after the bus has gone: a removal that
        // finds a folder filled behind it is tried again, then left for the system's /tmp.
        std::error_code error;
        for (int attempt = 0; attempt < 20; ++attempt) {
            fs::remove_all(FWorkDir, error);
            if (!error)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (error)
            std::fprintf(stderr, "e2e: could not remove %s: %s\n", FWorkDir.c_str(),
                         error.message().c_str());
    } else
        std::fprintf(stderr, "e2e: kept %s (trace, logs)\n", FWorkDir.c_str());
}

std::string TDesktopTest::Folder(const std::string& name, const std::vector<std::string>& pictures,
                                 const std::string& fixture) {
    std::string path = FWorkDir + "/" + name;
    fs::create_directories(path);
    for (const auto& p : pictures)
        fs::copy_file(std::string(PICTAVO_FIXTURES "/jpeg/") + fixture, path + "/" + p,
                      fs::copy_options::overwrite_existing);
    return path;
}

void TDesktopTest::Launch(const std::string& folder, const std::vector<std::string>& environment) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> env{"DISPLAY=" + X->DisplayName(), "QT_QPA_PLATFORM=xcb",
                                 "WAYLAND_DISPLAY=", "PICTAVO_TRACE=" + FWorkDir + "/trace",
                                 "HOME=" + FWorkDir,
                                 "PATH=" + FWorkDir + "/bin:" + (path ? path : "/usr/bin:/bin")};
    env.insert(env.end(), X->SessionEnvironment().begin(), X->SessionEnvironment().end());
    env.insert(env.end(), environment.begin(), environment.end());
    Program = TChild(TSpawn{{PICTAVO_PROGRAM}, env, folder, FWorkDir + "/program.log"});
    ASSERT_FALSE(WaitLine("shown FormApri", 0, 60).empty())
        << "the chooser never showed; the program: " << Program.Describe();
    const Window chooser = FormWindow("FormApri");
    ASSERT_TRUE(WaitUntil([&] { return X->Viewable(chooser) && X->ActiveWindow() == chooser; }, 60))
        << "the chooser is not the active window";
}

std::vector<std::string> TDesktopTest::Lines() const {
    std::ifstream in(FWorkDir + "/trace");
    std::vector<std::string> lines;
    // Only whole lines: the program may be halfway through writing the last one.
    for (std::string l; std::getline(in, l);)
        if (!in.eof())
            lines.push_back(l);
    return lines;
}

std::string TDesktopTest::WaitLine(const std::string& prefix, size_t from, double seconds) const {
    std::string found;
    WaitUntil(
        [&] {
            const auto lines = Lines();
            for (size_t i = from; i < lines.size(); ++i)
                if (StartsWith(lines[i], prefix)) {
                    found = lines[i];
                    return true;
                }
            return false;
        },
        seconds);
    return found;
}

bool TDesktopTest::HasLine(const std::string& prefix, size_t from) const {
    return CountLines(prefix, from) > 0;
}

int TDesktopTest::CountLines(const std::string& prefix, size_t from) const {
    const auto lines = Lines();
    int n = 0;
    for (size_t i = from; i < lines.size(); ++i)
        n += StartsWith(lines[i], prefix);
    return n;
}

Window TDesktopTest::FormWindow(const std::string& form) const {
    Window w = 0;
    for (const auto& l : Lines())
        if (StartsWith(l, "shown " + form + " "))
            w = std::stoul(Split(l).at(2));
    return w;
}

TBox TDesktopTest::Place(const std::string& form, const std::string& control) const {
    TBox box;
    for (const auto& l : Lines()) {
        const auto w = Split(l);
        if (w.size() == 7 && w[0] == "place" && w[1] == form && w[2] == control)
            box = TBox{ToDevice(std::stoi(w[3])), ToDevice(std::stoi(w[4])),
                       ToDevice(std::stoi(w[5])), ToDevice(std::stoi(w[6]))};
    }
    // Where the window is once the window manager has put it there (a window just shown may
    // still be on its way to its place, maximized for instance): viewable, where the program
    // last centred it by the frame it has now (a frame that comes late moves the window once
    // more), and in the same place at three looks in a row.
    const Window w = FormWindow(form);
    const std::string centre = "centre " + std::to_string(w) + " ";
    const auto centred = [&] {
        std::vector<std::string> c;
        for (const auto& l : Lines())
            if (StartsWith(l, centre))
                c = Split(l);
        if (c.size() != 11)
            return true;
        const TBox f = X->FrameBox(w);
        auto near = [&](int device, const std::string& v) {
            return std::abs(device - ToDevice(std::stoi(v))) <= (Scale == 1 ? 0 : 1);
        };
        return near(f.Width, c[3]) && near(f.Height, c[4]) && near(f.Left, c[9]) &&
               near(f.Top, c[10]);
    };
    TBox client, last;
    int same = 0;
    WaitUntil([&] {
        client = X->ClientBox(w);
        same = X->Viewable(w) && client == last && centred() ? same + 1 : 0;
        last = client;
        return same >= 3;
    }, 10);
    box.Left += client.Left;
    box.Top += client.Top;
    return box;
}

void TDesktopTest::ClickControl(const std::string& form, const std::string& control) {
    const TBox b = Place(form, control);
    X->Click(b.Left + b.Width / 2, b.Top + b.Height / 2);
}

void TDesktopTest::DoubleClickControl(const std::string& form, const std::string& control) {
    const TBox b = Place(form, control);
    X->DoubleClick(b.Left + b.Width / 2, b.Top + b.Height / 2);
}

void TDesktopTest::ClickTitleBar(Window w) {
    const TBox frame = X->FrameBox(w);
    const TExtents e = X->FrameExtents(w);
    X->Click(frame.Left + frame.Width / 3, frame.Top + e.Top / 2);
}

TDesktopTest::TOpenBox TDesktopTest::WaitBox(size_t from, double seconds) {
    TOpenBox box;
    const std::string line = WaitLine("box ", from, seconds);
    if (line.empty())
        return box;
    const auto sp = line.find(' ', 4);
    box.Win = std::stoul(line.substr(4, sp - 4));
    box.Text = line.substr(sp + 1);
    WaitUntil([&] { return X->Viewable(box.Win) && X->ActiveWindow() == box.Win; }, seconds);
    return box;
}

void TDesktopTest::CloseBox(const TOpenBox& box) {
    const size_t mark = Mark();
    X->Key("Return", box.Win);
    EXPECT_FALSE(WaitLine("box-closed", mark).empty()) << "the box did not close: " << box.Text;
}

void TDesktopTest::OpenViewerMaximized(Window& Viewer) {
    const size_t mark = Mark();
    Launch(Folder("pics", {"a.jpg", "b.jpg"}));
    ClickControl("FormApri", "BtnApri");
    ASSERT_TRUE(WaitInfo("File n. 1", mark));
    Viewer = FormWindow("FormImages");
    // The program asks for the state itself before the window is mapped: the manager has
    // maximized the window once it is framed and as wide as the screen (mutter, asked to
    // restore earlier, maximizes the window afterwards all the same).
    ASSERT_TRUE(WaitUntil([&] {
        return X->HasState(Viewer, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               X->FrameExtents(Viewer).Top > 0 && X->FrameBox(Viewer).Width >= X->ScreenWidth();
    }));
}

bool TDesktopTest::WaitInfo(const std::string& caption, size_t from, double seconds) const {
    return !WaitLine("caption LInfo " + caption, from, seconds).empty();
}

std::vector<std::string> TDesktopTest::OpenedLinks() const {
    std::ifstream in(FWorkDir + "/opened");
    std::vector<std::string> links;
    for (std::string l; std::getline(in, l);)
        links.push_back(l);
    return links;
}

namespace {
std::string Hex(unsigned long pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06lx", pixel);
    return text;
}
} // namespace

std::string TDesktopTest::ViewerScreenFault() const {
    const Window viewer = FormWindow("FormImages");
    const TBox client = X->ClientBox(viewer);
    // The part of the client area on the screen.
    TBox area{std::max(client.Left, 0), std::max(client.Top, 0), 0, 0};
    area.Width = std::min(client.Right(), X->ScreenWidth()) - area.Left;
    area.Height = std::min(client.Bottom(), X->ScreenHeight()) - area.Top;
    if (area.Width <= 0 || area.Height <= 0)
        return "the viewer is not on the screen";
    TBox picture;
    bool placed = false;
    for (const auto& l : Lines()) {
        const auto w = Split(l);
        // Its corner from its last place, its size from the last one the viewer gave it.
        if (w.size() == 7 && w[0] == "place" && w[1] == "FormImages" && w[2] == "Immagine") {
            picture = TBox{std::stoi(w[3]), std::stoi(w[4]), std::stoi(w[5]), std::stoi(w[6])};
            placed = true;
        } else if (placed && w.size() == 4 && w[0] == "bounds" && w[1] == "Immagine") {
            picture.Width = std::stoi(w[2]);
            picture.Height = std::stoi(w[3]);
        }
    }
    if (!placed)
        return "no place for the picture in the trace";
    // Client coordinates to the pixels read.
    const int dx = area.Left - client.Left, dy = area.Top - client.Top;
    // Xwayland keeps no picture of the screen (its root window reads back nothing the
    // compositor shows); what the compositor shows of a window there is the window's own
    // buffer, read instead.
    const std::vector<unsigned long> screen =
        Manager() == "mutter-wayland" ? X->WindowPixels(viewer, TBox{dx, dy, area.Width, area.Height})
                                      : X->Pixels(area);
    if (screen.size() != size_t(area.Width) * size_t(area.Height))
        return "the screen could not be read";
    const auto at = [&](int x, int y) {
        return screen[size_t(y - dy) * size_t(area.Width) + size_t(x - dx)];
    };
    const int right = dx + area.Width, bottom = dy + area.Height;
    // Where a fault is, and what the viewer's own buffer holds there: what it drew, which a
    // compositing manager shows from a copy of its own.
    const auto where = [&](int x, int y) {
        const std::vector<unsigned long> own = X->WindowPixels(viewer, TBox{x, y, 1, 1});
        return " at " + std::to_string(x) + "," + std::to_string(y) + " of the client area " +
               std::to_string(client.Width) + "x" + std::to_string(client.Height) +
               (own.size() == 1 ? ", its own buffer " + Hex(own[0]) : std::string());
    };
    // The toolbar, below its buttons and above its lower edge.
    const int barRow = 32;
    const unsigned long bar = at(dx, barRow);
    if (bar == 0)
        return "black toolbar" + where(dx, barRow);
    for (int x = dx; x < right; ++x)
        if (at(x, barRow) != bar)
            return "toolbar " + Hex(at(x, barRow)) + " instead of " + Hex(bar) + where(x, barRow);
    // The form's colour beside and below the picture.
    for (int y = picture.Top; y < bottom; y += 7)
        for (int x = picture.Right(); x < right; x += 7)
            if (at(x, y) != bar)
                return "beside the picture " + Hex(at(x, y)) + " instead of " + Hex(bar) +
                       where(x, y);
    for (int y = picture.Bottom(); y < bottom; y += 7)
        for (int x = dx; x < right; x += 7)
            if (at(x, y) != bar)
                return "below the picture " + Hex(at(x, y)) + " instead of " + Hex(bar) +
                       where(x, y);
    // The picture's last column and row, as the program drew them into its window.
    const int lastX = std::min(picture.Right(), right) - 1;
    const int lastY = std::min(picture.Bottom(), bottom) - 1;
    const std::vector<unsigned long> drawn =
        X->WindowPixels(viewer, TBox{lastX, picture.Top, 1, lastY - picture.Top + 1});
    const std::vector<unsigned long> row =
        X->WindowPixels(viewer, TBox{picture.Left, lastY, lastX - picture.Left + 1, 1});
    if (drawn.empty() || row.empty())
        return "the viewer's own pixels could not be read";
    for (int y = picture.Top; y <= lastY; ++y)
        if (at(lastX, y) != drawn[size_t(y - picture.Top)] || at(lastX, y) == bar)
            return "picture's last column " + Hex(at(lastX, y)) + ", drawn " +
                   Hex(drawn[size_t(y - picture.Top)]) + where(lastX, y);
    for (int x = picture.Left; x <= lastX; ++x)
        if (at(x, lastY) != row[size_t(x - picture.Left)] || at(x, lastY) == bar)
            return "picture's last row " + Hex(at(x, lastY)) + ", drawn " +
                   Hex(row[size_t(x - picture.Left)]) + where(x, lastY);
    return {};
}

std::string TDesktopTest::WaitViewerOnScreen(double seconds) const {
    std::string fault;
    WaitUntil([&] { return (fault = ViewerScreenFault()).empty(); }, seconds);
    return fault;
}
