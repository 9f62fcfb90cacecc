// Integers read from text.
#include "platform/Numbers.h"
#include <gtest/gtest.h>

TEST(Numbers, TryStrToInt64)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    // A sign goes before the prefix, and hex digits may fill all 64 bits, read as two's
    // complement: $FFFFFFFFFFFFFFFF gives -1, while decimal stops at INT64_MAX. A lone prefix or
    // sign, a blank on either side and hex digits without a prefix are refused.
    const Case cases[] = {
        {"0", true, 0},
        {"-42", true, -42},
        {"+42", true, 42},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"99999999999999999999", false, 0},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"0X1F", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$8000000000000000", true, INT64_MIN},
        {"$10000000000000000", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12a", false, 0},
        {"1F", false, 0},
        {"$1G", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects 7, so a refused text that still wrote to the output would show.
        std::int64_t value = 7;
        EXPECT_EQ(TryStrToInt64(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 7);
    }
}

TEST(Numbers, TryStrToInt)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The same rule at 32 bits: 0x80000000 gives INT32_MIN although decimal 2147483648 is refused,
    // and $100000000 needs a 33rd bit.
    const Case cases[] = {
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$7FFFFFFF", true, INT32_MAX},
        {"$FFFFFFFF", true, -1},
        {"0x80000000", true, INT32_MIN},
        {"-$1", true, -1},
        {"$100000000", false, 0},
        {"1e3", false, 0},
        {"\t5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 7;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 7);
    }
}
