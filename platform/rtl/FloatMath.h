// SPDX-License-Identifier: MIT
#pragma once
// Extended-precision arithmetic with the process's floating-point rules: round to nearest
// with ties to even, and invalid operation, division by zero and overflow raised as
// EInvalidOp, EZeroDivide and EOverflow instead of giving infinities or NaN.

#include <cstdint>

using Extended = long double;

Extended FloatDivide(Extended a, Extended b);
Extended FloatMultiply(Extended a, Extended b);
// Rounds to single precision; raises EOverflow when the value does not fit.
float ToSingle(Extended x);
// Nearest integer, a value halfway between two going to the even one; raises EInvalidOp when
// the result does not fit a signed 64-bit integer.
int64_t Round(Extended x);
