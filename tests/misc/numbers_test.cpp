#include "misc/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

TEST(MinMaxClamp, SameTypes) {
    EXPECT_EQ(MinOf(3, 5), 3);
    EXPECT_EQ(MaxOf(3, 5), 5);
    EXPECT_EQ(Clamp(40000, -32768, 32767), 32767);
    EXPECT_EQ(Clamp(-40000, -32768, 32767), -32768);
    EXPECT_EQ(Clamp(7, 0, 4), 4);
    EXPECT_EQ(Clamp(-3, 0, 4), 0);
    // Crossed bounds: the lower one wins.
    EXPECT_EQ(Clamp(1, 5, 2), 5);
    EXPECT_EQ(Clamp(9, 5, 2), 5);
    static_assert(std::is_same_v<decltype(Clamp(std::int16_t{1}, std::int16_t{0}, std::int16_t{4})),
                                 std::int16_t>);
}

TEST(MinMaxClamp, MixedTypesCompareByValue) {
    // A floating-point value inside integer bounds comes back unrounded.
    EXPECT_DOUBLE_EQ(Clamp(2.5, 0, 4), 2.5);
    EXPECT_DOUBLE_EQ(Clamp(1e300, -32768, 32767), 32767.0);
    EXPECT_DOUBLE_EQ(Clamp(-1e300, -32768, 32767), -32768.0);
    EXPECT_EQ(Clamp(std::int64_t{1} << 40, -32768, 32767), 32767);
    // Signed against unsigned: -1 is below 0u, not above it as a plain conversion would say.
    EXPECT_EQ(MinOf(-1, 0u), -1);
    EXPECT_EQ(MaxOf(-1, 0u), 0);
    EXPECT_EQ(Clamp(-1, 0u, 10u), 0);
    EXPECT_EQ(Clamp(std::int16_t{7}, 0, 4), 4);
    EXPECT_EQ(Clamp(3, 5.5, 2), 5.5);
}
