// SPDX-License-Identifier: MIT
#include "platform/forms/WindowFrame.h"

#include "platform/forms/Form.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Measures window frames and client positions over Qt's own X connection, falling back to Qt's
// geometry when there is no connection or no usable reply. The outer rectangle is the client
// geometry grown by the frame widths. An event filter watches the same frame property and queues a
// notice to the form whose window changed. Each reply is waited for, so a query can block on the
// server.
xcb_connection_t* Connection() {
    auto* app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Polls a condition of the X server, running no events, until it holds or the bound passes;
// whether it held. A window manager answers within a few milliseconds: the first 20 ms are
// polled every 0.2 ms, so the wait ends close to the answer, and the rest every 2 ms.
template <class Ready> bool PollUntil(int milliseconds, Ready ready) {
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        const qint64 elapsed = waited.elapsed();
        if (elapsed >= milliseconds)
            return false;
        QThread::usleep(elapsed < 20 ? 200 : 2000);
    }
    return true;
}

// The atom of a name, XCB_ATOM_NONE when the server gave none.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

xcb_atom_t ExtentsAtom(xcb_connection_t* c) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE)
        atom = InternAtom(c, "_NET_FRAME_EXTENTS");
    return atom;
}

// The extents the window manager has set on a window; false when there are none.
bool ReadExtents(xcb_connection_t* c, xcb_window_t w, QMargins& out) {
    const xcb_atom_t atom = ExtentsAtom(c);
    if (atom == XCB_ATOM_NONE)
        return false;
    // The length 4 counts 32-bit units, enough for the four widths. Errors are dropped, leaving a
    // null reply.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!r)
        return false;
    // A property that was not set comes back with no type and no data, and fails here before the
    // values are read.
    const bool ok = r->type == XCB_ATOM_CARDINAL && r->format == 32 &&
                    xcb_get_property_value_length(r) == 16;
    if (ok) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        // The property's order is left, right, top, bottom.
        out = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                       static_cast<int>(v[3]));
    }
    std::free(r);
    return ok;
}

QMargins QtMargins(const QWidget* w) {
    const QRect fg = w->frameGeometry();
    const QRect g = w->geometry();
    // Qt's right() and bottom() lie one pixel inside the edge on both rectangles, so the
    // difference is exact: 109 - 104 is 5.
    return QMargins(g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(),
                    fg.bottom() - g.bottom());
}

// A change of a form's frame extents brings its outer size up to date.
class TFrameWatcher : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client; masking it lets those match too.
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
        xcb_connection_t* c = Connection();
        if (!c || p->atom != ExtentsAtom(c))
            return false;
        // Windows that are not Qt widgets, or not a form's, are passed over. With the widget as
        // context, the queued call is dropped if the widget is destroyed first.
        if (QWidget* w = QWidget::find(static_cast<WId>(p->window)))
            if (TForm* form = TForm::OfWidget(w))
                // After Qt has seen the event: the form reads its window as Qt now has it.
                QMetaObject::invokeMethod(w, [form] { form->FrameExtentsChanged(); },
                                          Qt::QueuedConnection);
        // Returning false leaves the event for Qt to handle as usual.
        return false;
    }
};

} // namespace

QMargins ToLogical(const QMargins& Device, double Ratio) {
    // Also keeps a zero ratio from reaching the division. At 1.5, a width of 45 becomes 30.
    if (Ratio == 1.0 || Ratio <= 0)
        return Device;
    auto logical = [Ratio](int v) { return qRound(v / Ratio); };
    return QMargins(logical(Device.left()), logical(Device.top()), logical(Device.right()),
                    logical(Device.bottom()));
}

bool ManagerFrameExtents(const QWidget* w, QMargins& Extents) {
    xcb_connection_t* c = Connection();
    QMargins device;
    // The created flag is tested before winId, which would otherwise create the native window as a
    // side effect of a mere query. Extents is left untouched on failure.
    if (!w || !c || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created) ||
        !ReadExtents(c, static_cast<xcb_window_t>(w->winId()), device))
        return false;
    // The manager counts the X server's pixels; the window's geometry is in its own.
    Extents = ToLogical(device, w->devicePixelRatioF());
    return true;
}

QMargins WindowFrameExtents(const QWidget* w) {
    if (!w)
        return {};
    QMargins m;
    if (ManagerFrameExtents(w, m))
        return m;
    return QtMargins(w);
}

QPoint WindowClientOrigin(const QWidget* w) {
    xcb_connection_t* c = Connection();
    if (c && w->isWindow() && w->testAttribute(Qt::WA_WState_Created)) {
        const xcb_window_t window = static_cast<xcb_window_t>(w->winId());
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // Translating the window's own (0, 0) to the root gives its position however deeply the
        // manager has nested it in frame windows.
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
        if (r) {
            const QPoint at(r->dst_x, r->dst_y);
            std::free(r);
            return at;
        }
    }
    return w->geometry().topLeft();
}

QRect WindowOuterGeometry(const QWidget* w) {
    // A client area at (100, 100) of 800 x 600 with widths 5, 25, 5, 5 becomes (95, 75) of 810 x
    // 630.
    return w->geometry().marginsAdded(WindowFrameExtents(w));
}

namespace {
bool Viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return viewable;
}
} // namespace

bool WindowManagerRunning() {
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const xcb_atom_t atom = InternAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (atom == XCB_ATOM_NONE)
        return false;
    // The check window a property names, or none.
    const auto named = [c, atom](xcb_window_t w) {
        xcb_window_t found = XCB_WINDOW_NONE;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 &&
            xcb_get_property_value_length(r) == 4)
            found = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        std::free(r);
        return found;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t check = named(root);
    // A manager that has gone leaves the root's property naming a window that is no more.
    return check != XCB_WINDOW_NONE && named(check) == check;
}

bool ServerOuterGeometry(const QWidget* w, QRect& Outer) {
    xcb_connection_t* c = Connection();
    if (!w || !c || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto window = static_cast<xcb_window_t>(w->winId());
    if (!Viewable(c, window))
        return false;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g)
        return false;
    const QSize device(g->width, g->height);
    std::free(g);
    const double ratio = w->devicePixelRatioF() > 0 ? w->devicePixelRatioF() : 1.0;
    const QPoint origin = WindowClientOrigin(w);
    QMargins extents;
    if (!ManagerFrameExtents(w, extents))
        extents = QMargins();
    const QRect client(qRound(origin.x() / ratio), qRound(origin.y() / ratio),
                       qRound(device.width() / ratio), qRound(device.height() / ratio));
    Outer = client.marginsAdded(extents);
    return true;
}

namespace {
// Whether the window manager lists an atom among those it supports (_NET_SUPPORTED).
bool ManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
    const xcb_atom_t supported = InternAtom(c, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE)
        return false;
    // Managers list a few hundred atoms at most.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / 4;
        found = std::find(atoms, atoms + n, atom) != atoms + n;
    }
    std::free(r);
    return found;
}
} // namespace

bool AskFrameExtents(QWidget* w) {
    xcb_connection_t* c = Connection();
    if (!w || !c || !w->isWindow() || !WindowManagerRunning())
        return false;
    const xcb_atom_t request = InternAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Only of a manager that says it answers: kwin_x11 neither lists the request nor answers
    // it, and a wait for its answer would hold up the window's showing.
    if (!ManagerSupports(c, root, request))
        return false;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = static_cast<xcb_window_t>(w->winId());
    e.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    return true;
}

bool RequestFrameExtents(QWidget* w, QMargins& Extents, int milliseconds) {
    xcb_connection_t* c = Connection();
    if (!w || !c || !w->isWindow())
        return false;
    const auto window = static_cast<xcb_window_t>(w->winId());
    // The manager answers by setting the property on the window (at once when it was asked
    // before); one that does not answer such requests leaves it unset.
    QMargins device;
    if (!ReadExtents(c, window, device) &&
        (!AskFrameExtents(w) ||
         !PollUntil(milliseconds, [&] { return ReadExtents(c, window, device); })))
        return false;
    Extents = ToLogical(device, w->devicePixelRatioF());
    return true;
}

bool WaitUntilOnScreen(const QWidget* w, int milliseconds) {
    xcb_connection_t* c = Connection();
    if (!w || !c || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto window = static_cast<xcb_window_t>(w->winId());
    xcb_flush(c);
    return PollUntil(milliseconds, [&] { return Viewable(c, window); });
}

void WatchWindowFrames() {
    static QCoreApplication* watched = nullptr;
    static TFrameWatcher* watcher = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an X connection nothing is recorded, so a later call can still install the filter.
    if (!app || app == watched || !Connection())
        return;
    watched = app;
    // One per Qt application; it goes with it.
    watcher = new TFrameWatcher;
    app->installNativeEventFilter(watcher);
    // Clearing both pointers lets a later application object get its own watcher, even one created
    // at the same address.
    QObject::connect(app, &QObject::destroyed, [] {
        delete watcher;
        watcher = nullptr;
        watched = nullptr;
    });
}

void SetTransientOwner(QWidget* topLevel, QWidget* owner) {
    // Called for its side effect: windowHandle stays null until the native window exists.
    topLevel->winId();
    QWidget* ownerWindow = owner->window();
    // An owner that is not visible is not used, and any earlier transient parent is cleared.
    if (QWindow* w = topLevel->windowHandle())
        w->setTransientParent(ownerWindow->isVisible() ? ownerWindow->windowHandle() : nullptr);
}
