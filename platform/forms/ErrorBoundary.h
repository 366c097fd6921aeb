// SPDX-License-Identifier: MIT
#pragma once
// The error boundary: where an event came in from the window system, an escaping error stops
// and goes to the reporter the application installed (its default error report).

#include <exception>
#include <functional>

using TErrorReporter = std::function<void(std::exception_ptr)>;

// The application installs its report at creation and removes it (empty) at destruction.
void SetErrorReporter(TErrorReporter Reporter);

// Reports now; without a reporter the error is dropped.
void ReportError(std::exception_ptr Error);
// Reports once the current event is done (an error raised inside a paint, say).
void ReportErrorLater(std::exception_ptr Error);

// Runs code that came in from an event; an escaping error goes to the report.
void SafeCall(const std::function<void()>& fn);
