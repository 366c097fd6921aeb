// SPDX-License-Identifier: MIT
#include "platform/rtl/FloatMath.h"

#include "platform/rtl/SysUtils.h"

#include <cfenv>
#include <cfloat>
#include <cmath>

namespace {
// Raises the error for the exceptions the last operation flagged.
Extended Checked(Extended result) {
    // The flags must be read before they are cleared; clearing them keeps this operation's flags
    // out of later tests.
    const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags & FE_INVALID)
        throw EInvalidOp();
    if (flags & FE_DIVBYZERO)
        throw EZeroDivide();
    if (flags & FE_OVERFLOW)
        throw EOverflow();
    return result;
}
} // namespace

Extended FloatDivide(Extended a, Extended b) {
    if (std::isnan(a) || std::isnan(b))
        throw EInvalidOp();
    std::feclearexcept(FE_ALL_EXCEPT);
    // volatile keeps the division at run time, between clearing the flags and testing them; a
    // folded division would set no flag.
    volatile Extended va = a, vb = b;
    return Checked(va / vb);
}

Extended FloatMultiply(Extended a, Extended b) {
    if (std::isnan(a) || std::isnan(b))
        throw EInvalidOp();
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile Extended va = a, vb = b;
    return Checked(va * vb);
}

float ToSingle(Extended x) {
    if (std::isnan(x))
        throw EInvalidOp();
    // An infinity fails this test too and raises EOverflow.
    if (std::fabs(x) > static_cast<Extended>(FLT_MAX))
        throw EOverflow();
    return static_cast<float>(x);
}

int64_t Round(Extended x) {
    if (std::isnan(x) || std::isinf(x))
        throw EInvalidOp();
    const int saved = std::fegetround();
    // With this mode 2.5 becomes 2 and 3.5 becomes 4; the caller's mode is put back straight
    // after.
    std::fesetround(FE_TONEAREST);
    const Extended r = std::nearbyintl(x);
    std::fesetround(saved);
    // The upper bound is excluded because 2^63 is one more than int64_t can hold, while -2^63 fits
    // exactly.
    if (r < -9223372036854775808.0L || r >= 9223372036854775808.0L)
        throw EInvalidOp();
    return static_cast<int64_t>(r);
}
