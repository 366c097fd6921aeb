// SPDX-License-Identifier: MIT
#pragma once
// Exceptions and string helpers of the component layer's run-time library.

#include <cstdint>
#include <exception>
#include <string>

// Root of the layer's exception family. The message is what the error report shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string message) { FMessage = std::move(message); }
    const char* what() const noexcept override { return FMessage.c_str(); }
    // Class name as the error boxes name it ("EJPEG", "EInOutError", ...).
    virtual const char* ClassName() const { return "Exception"; }

private:
    std::string FMessage;
};

#define PICTAVO_EXCEPTION(Name, Base)                                                              \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    }

// The silent abort: the error report drops it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(std::string message) : Exception(std::move(message)) {}
    const char* ClassName() const override { return "EAbort"; }
};

PICTAVO_EXCEPTION(EConvertError, Exception);
PICTAVO_EXCEPTION(EListError, Exception);
PICTAVO_EXCEPTION(EStringListError, EListError);
PICTAVO_EXCEPTION(EMathError, Exception);
PICTAVO_EXCEPTION(EInvalidGraphic, Exception);
PICTAVO_EXCEPTION(EInvalidOperation, Exception);
PICTAVO_EXCEPTION(EOutOfResources, Exception);
PICTAVO_EXCEPTION(EStreamError, Exception);
PICTAVO_EXCEPTION(EFileStreamError, EStreamError);
PICTAVO_EXCEPTION(EFOpenError, EFileStreamError);
PICTAVO_EXCEPTION(EReadError, EStreamError);
PICTAVO_EXCEPTION(EOSError, Exception);

class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
    const char* ClassName() const override { return "EInvalidOp"; }
};
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
    const char* ClassName() const override { return "EZeroDivide"; }
};
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
    const char* ClassName() const override { return "EOverflow"; }
};
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
    const char* ClassName() const override { return "EOutOfMemory"; }
};

// Input/output error carrying the system's error code (Windows numbering).
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode() const { return FErrorCode; }
    const char* ClassName() const override { return "EInOutError"; }
    // The message the run-time library gives an error code: "File not found", "I/O error %d"...
    static std::string MessageFor(int errorCode);

private:
    int FErrorCode;
};

// "List index out of bounds (%d)"
[[noreturn]] void RaiseListIndexError(int64_t index);
// "Cannot open file %s"
[[noreturn]] void RaiseFOpenError(const std::string& fileName);
// "Stream read error"
[[noreturn]] void RaiseReadError();

// Standard string-to-integer conversion: leading blanks, an optional sign, decimal digits and
// nothing after them, within the signed 32-bit range. Raises EConvertError
// "'%s' is not a valid integer value" otherwise.
int32_t StrToInt(const std::string& text);
bool TryStrToInt(const std::string& text, int32_t& value);
std::string IntToStr(int64_t value);

// The error report's rule: a "." is added when the message is not empty and its last byte's
// code is above that of ".".
std::string WithFullStop(const std::string& message);

// Text of the box shown for an error that escapes start-up.
std::string ApplicationErrorText(const Exception& e, const std::string& moduleName,
                                 const void* address);
