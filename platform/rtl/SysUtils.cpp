// SPDX-License-Identifier: MIT
#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <limits>

// Turns failure codes and texts into the layer's exceptions and messages, and converts between
// text and integers. The constructor has MessageFor build the text before the code is stored, so
// both describe the same error. TryStrToInt does the parsing and reports failure by its result;
// StrToInt only adds the exception.
EInOutError::EInOutError(int errorCode) : Exception(MessageFor(errorCode)), FErrorCode(errorCode) {}

std::string EInOutError::MessageFor(int errorCode) {
    switch (errorCode) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(errorCode);
    }
}

void RaiseListIndexError(int64_t index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void RaiseFOpenError(const std::string& fileName) {
    throw EFOpenError("Cannot open file " + fileName);
}

void RaiseReadError() { throw EReadError("Stream read error"); }

bool TryStrToInt(const std::string& text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text, blanks alone or a lone sign end here, as no digit is left.
    if (i >= text.size())
        return false;
    int64_t magnitude = 0;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const int64_t limit = negative ? int64_t{std::numeric_limits<int32_t>::max()} + 1
                                   : int64_t{std::numeric_limits<int32_t>::max()};
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Testing after every digit keeps the 64-bit magnitude from overflowing, however long the
        // text is.
        if (magnitude > limit)
            return false;
    }
    // The caller's variable is written only on success.
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

int32_t StrToInt(const std::string& text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string WithFullStop(const std::string& message) {
    // The cast makes bytes from 0x80 up count as above "."; with a signed char they would be
    // negative. "Done" gains a stop, "Done!" does not, since "!" has a lower code.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string ApplicationErrorText(const Exception& e, const std::string& moduleName,
                                 const void* address) {
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", address);
    const std::string& msg = e.Message();
    // Unlike WithFullStop, this adds a stop after any other ending, even to an empty message.
    const bool endsWithDot = !msg.empty() && msg.back() == '.';
    return std::string("Exception ") + e.ClassName() + " in module " + moduleName + " at " + addr +
           ".\n" + msg + (endsWithDot ? "" : ".");
}
