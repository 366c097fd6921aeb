// SPDX-License-Identifier: MIT
#include "support/Harness.h"

#include "jpegview/JPEGImage.h"
#include "platform/controls/Timer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the forms on Qt's offscreen platform by default and turns a test's clicks, moves and keys
// into Qt events for the widget behind a control. One QApplication lasts for the whole process,
// while each harness makes and deletes its own TApplication and lends it a manual clock. Hooks
// record message boxes and settle modal forms. After sending input, a method pumps the event loop,
// so the test can check the outcome straight away.
QApplication& QtApp() {
    // QApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char arg0[] = "pictavo-tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        // Must come before the constructor, which reads the variable. The 0 keeps a platform
        // already chosen in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

// Each negative coordinate is replaced on its own: x = 5, y = -1 means five pixels in, half-way
// down.
QPoint PointIn(TControl* c, int x, int y) {
    QWidget* w = c->Widget();
    return QPoint(x < 0 ? w->width() / 2 : x, y < 0 ? w->height() / 2 : y);
}

Qt::MouseButton QtButton(TMouseButton b) {
    switch (b) {
    case TMouseButton::mbRight: return Qt::RightButton;
    case TMouseButton::mbMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

} // namespace

THarness::THarness() {
    QtApp();
    FApp = new TApplication();
    FApp->Initialize();
    UseManualClock(&FClock);
    // A picture decodes at its paint, on the painting thread, however long it takes: the
    // cases that look at a decode going on behind ask for it themselves.
    TJPEGImage::SetDrawPatience(-1);
    FApp->MessageBoxHook = [this](const TMessageBoxInfo& info) {
        // Recorded before the callback runs, so OnBox already finds this box in Boxes.
        Boxes.push_back(info);
        if (OnBox)
            OnBox(info);
    };
    FApp->ModalFormHook = [this](TForm* f) {
        if (OnModal)
            OnModal(f);
        // A result set by OnModal is kept; only a form still open without one gets mrOk, so that
        // its loop can end.
        if (f->Modal() && f->ModalResult() == mrNone)
            f->SetModalResult(mrOk);
    };
}

THarness::~THarness() {
    StopJPEGDrawDecodes();
    TJPEGImage::SetDrawPatience(-1);
    delete FApp;
    // FClock is a member and outlives this body only briefly, so the global pointer to it is
    // cleared here, after the application that used it has been deleted.
    UseManualClock(nullptr);
    QCoreApplication::processEvents();
}

std::vector<std::string> THarness::BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : Boxes)
        out.push_back(b.Text);
    return out;
}

void THarness::Click(TControl* c, TMouseButton b, int x, int y) {
    QTest::mouseClick(c->Widget(), QtButton(b), Qt::NoModifier, PointIn(c, x, y));
    Process();
}

void THarness::Press(TControl* c, TMouseButton b, int x, int y) {
    QTest::mousePress(c->Widget(), QtButton(b), Qt::NoModifier, PointIn(c, x, y));
    Process();
}

void THarness::Release(TControl* c, TMouseButton b, int x, int y) {
    QTest::mouseRelease(c->Widget(), QtButton(b), Qt::NoModifier, PointIn(c, x, y));
    Process();
}

void THarness::MoveMouse(TControl* c, int x, int y, bool leftHeld) {
    QWidget* w = c->Widget();
    // A move is caused by no button; a held one shows only in the buttons state.
    QMouseEvent ev(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                   leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
    Process();
}

void THarness::DoubleClick(TControl* c, int x, int y) {
    QWidget* w = c->Widget();
    const QPoint p = PointIn(c, x, y);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    // Qt's test double-click is the second press alone; the user's finger comes up again.
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p);
    Process();
}

void THarness::Key(int vk, TShiftState shift, TControl* to) {
    // With no control given and no widget in focus, the key is dropped.
    QWidget* target = to ? to->Widget() : QApplication::focusWidget();
    if (!target)
        return;
    // Letters and digits have the same code in Qt ('A' is 65), so the cast is enough for them; the
    // switch maps the named keys.
    Qt::Key key = static_cast<Qt::Key>(vk);
    switch (vk) {
    case VK_RETURN: key = Qt::Key_Return; break;
    case VK_ESCAPE: key = Qt::Key_Escape; break;
    case VK_TAB: key = Qt::Key_Tab; break;
    case VK_SPACE: key = Qt::Key_Space; break;
    case VK_UP: key = Qt::Key_Up; break;
    case VK_DOWN: key = Qt::Key_Down; break;
    case VK_F4: key = Qt::Key_F4; break;
    default: break;
    }
    Qt::KeyboardModifiers mods;
    if (shift & ssShift) mods |= Qt::ShiftModifier;
    if (shift & ssAlt) mods |= Qt::AltModifier;
    if (shift & ssCtrl) mods |= Qt::ControlModifier;
    QTest::keyClick(target, key, mods);
    Process();
}

void THarness::Process() {
    // Handling one event can post others, and further passes let those run too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TTempDir::TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pictavo-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    char* made = mkdtemp(tmpl.data());
    if (!made)
        throw std::runtime_error("cannot make a temporary folder");
    FPath = made;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // A test may have taken away the owner's rights to the folder, without which its entries
    // cannot be removed. Errors go to ec because a destructor must not throw.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
}

std::string TTempDir::Write(const std::string& name, const std::string& bytes) const {
    std::string p = FPath + "/" + name;
    // The unnamed stream closes at the end of the statement, so the file is written out before its
    // path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::string TTempDir::MakeDir(const std::string& name) const {
    std::string p = FPath + "/" + name;
    std::filesystem::create_directories(p);
    return p;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
