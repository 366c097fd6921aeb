// SPDX-License-Identifier: MIT
#include "platform/forms/ErrorBoundary.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace {
// Built on first use, so a reporter can be installed even during static initialisation.
TErrorReporter& Reporter() {
    static TErrorReporter reporter;
    return reporter;
}
} // namespace

void SetErrorReporter(TErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportError(std::exception_ptr error) {
    if (Reporter())
        Reporter()(std::move(error));
}

void ReportErrorLater(std::exception_ptr error) {
    // Without an application object the error is dropped; otherwise the reporter is looked up when
    // the queued call runs.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [error = std::move(error)] { ReportError(error); }, Qt::QueuedConnection);
}

void SafeCall(const std::function<void()>& fn) {
    try {
        // A throw skips the rest of fn, so callers preset any result it assigns.
        fn();
    } catch (...) {
        ReportError(std::current_exception());
    }
}
