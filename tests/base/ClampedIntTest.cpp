/*
 * Checks ClampedInt on ordinary, huge, infinite and NaN doubles: fractions drop toward zero,
 * values beyond a bound stop at that bound, and NaN acts as 0 brought into the range, so 5 when
 * the range is 5..10.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/ClampedInt.h"

namespace korvan {
namespace {

TEST(ClampedInt, AnyDoubleBecomesAnIntWithinTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int lo, hi, expected;
    } cases[] = {
        {2.7, -10, 10, 2},
        {-2.7, -10, 10, -2},
        {1e300, -10, 10, 10},
        {-1e300, -10, 10, -10},
        {inf, 0, 1000, 1000},
        {-inf, 0, 1000, 0},
        {std::nan(""), -10, 10, 0},
        {std::nan(""), 5, 10, 5},
        {3e9, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max()},
    };
    // Printing the value names the failing case.
    for (const auto& c : cases) EXPECT_EQ(ClampedInt(c.value, c.lo, c.hi), c.expected) << c.value;
}

}  // namespace
}  // namespace korvan
