// SPDX-License-Identifier: MIT
#include "platform/rtl/FloatMath.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FloatMath, RoundGoesToTheEvenNeighbourOnTies) {
    const std::pair<Extended, int64_t> table[] = {{327.5L, 328}, {328.5L, 328}, {491.5L, 492},
                                                  {0.5L, 0},     {1.5L, 2},     {-2.5L, -2},
                                                  {874.67L, 875}, {0.49L, 0}};
    for (const auto& [x, r] : table)
        EXPECT_EQ(Round(x), r) << static_cast<double>(x);
}

TEST(FloatMath, FaultsRaiseTheirNamedErrors) {
    EXPECT_THROW(FloatDivide(0, 0), EInvalidOp);
    EXPECT_THROW(FloatDivide(5, 0), EZeroDivide);
    EXPECT_THROW(FloatMultiply(std::numeric_limits<Extended>::max(), 2), EOverflow);
    EXPECT_THROW(ToSingle(1e300L), EOverflow);
    // 1e30 is far beyond int64_t, yet the error expected is the invalid operation, not the
    // overflow.
    EXPECT_THROW(Round(1e30L), EInvalidOp);
    try {
        FloatDivide(0, 0);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
    }
    EXPECT_EQ(EZeroDivide().Message(), "Floating point division by zero");
    EXPECT_EQ(EOverflow().Message(), "Floating point overflow");
}

TEST(FloatMath, RatioIsRoundedToSinglePrecision) {
    // 1600 high over 1200 wide: the single-precision ratio is 1.3333333730697632.
    const float r = ToSingle(FloatDivide(1600, 1200));
    EXPECT_EQ(static_cast<double>(r), 1.3333333730697632);
    // The single-precision ratio is slightly above 4/3, so the quotient is about 491.99999:
    // rounding gives 492 where truncation would give 491.
    EXPECT_EQ(Round(FloatDivide(656, static_cast<Extended>(r))), 492);
}

} // namespace
