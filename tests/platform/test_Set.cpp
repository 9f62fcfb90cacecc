/*
 * Checks a set of enum values: membership, union (+), difference (-), intersection (*), subset
 * (<=) and conversion to and from a bit mask.
 */
#include "platform/Set.h"
#include <gtest/gtest.h>

namespace {
enum TFruit { frApple, frPear, frPlum, frKiwi };
using TFruits = TSet<TFruit>;
}

TEST(SetTest, MembershipAndArithmetic)
{
    TFruits a{frApple, frPear};
    TFruits b{frPear, frPlum};
    EXPECT_TRUE(a.Contains(frApple));
    EXPECT_FALSE(a.Contains(frPlum));
    EXPECT_EQ(a + b, (TFruits{frApple, frPear, frPlum}));
    EXPECT_EQ(a - b, TFruits{frApple});
    EXPECT_EQ(a * b, TFruits{frPear});
    EXPECT_TRUE(TFruits{frPear} <= a);
    EXPECT_FALSE(b <= a);
    EXPECT_TRUE(TFruits().Empty());
    // Each value is the bit of its number: frApple 1 + frPear 2 = 3.
    EXPECT_EQ(a.ToBits(), 3u);
    EXPECT_EQ(TFruits::FromBits(0b1010), (TFruits{frPear, frKiwi}));
    a.Exclude(frApple).Include(frKiwi);
    EXPECT_EQ(a, (TFruits{frPear, frKiwi}));
}
