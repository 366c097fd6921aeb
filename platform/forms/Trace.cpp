// SPDX-License-Identifier: MIT
#include "platform/forms/Trace.h"

#include "platform/forms/Form.h"

#include <QPoint>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Appends event lines to a file named by the environment. The first call opens it and keeps the
// result, null included, so later changes of the variable have no effect. A shown form gets its
// own line, then a walk down its control tree writes a line for each named control that has a
// widget.
std::FILE* TraceFile() {
    static std::FILE* file = [] {
        const char* path = std::getenv("PICTAVO_TRACE");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

void TracePlaces(TForm* form, TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Name().empty() && c->WidgetMade()) {
            const QPoint p = c->Widget()->mapTo(form->Widget(), QPoint(0, 0));
            Trace("place " + form->Name() + " " + c->Name() + " " + std::to_string(p.x()) + " " +
                  std::to_string(p.y()) + " " + std::to_string(c->Widget()->width()) + " " +
                  std::to_string(c->Widget()->height()));
        }
        // Descends even when the container itself was skipped, so named controls inside an unnamed
        // panel are still listed.
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            TracePlaces(form, wc);
    }
}

} // namespace

bool TraceEnabled() { return TraceFile() != nullptr; }

void Trace(const std::string& line) {
    if (std::FILE* f = TraceFile()) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fflush(f);
    }
}

void TraceFormShown(TForm* form) {
    // Left early because winId below can create a native window.
    if (!TraceEnabled())
        return;
    Trace("shown " + form->Name() + " " + std::to_string(form->Widget()->winId()));
    TracePlaces(form, form);
}
