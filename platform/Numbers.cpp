// Integers read from text.
#include "platform/Numbers.h"

namespace {

// s as an integer of bits (32 or 64) bits, widened into out.
bool ParseInteger(std::string_view s, int bits, std::int64_t& out)
{
    bool negative = false;
    // At most one sign is taken, and it comes before the prefix: "-$10" is -16, while "$-10" fails
    // at the "-".
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    unsigned base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Refuses a lone sign or prefix. Leading zeros count as hexadecimal digits, so "$000000001" is
    // too long for 32 bits.
    if (s.empty() || (base == 16 && s.size() > static_cast<std::size_t>(bits / 4)))
        return false;
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    // Hexadecimal may fill every bit; a decimal magnitude reaches the smallest value at most.
    const std::uint64_t limit = base == 16 ? top - 1 + top : negative ? top : top - 1;
    std::uint64_t v = 0;
    for (const char c : s) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // Tested before the multiplication, so v never passes limit or wraps. At the 8 of
        // "2147483648" (32 bits) v is 214748364, above (2147483647 - 8) / 10 = 214748363: refused.
        // After a "-" limit is one higher and it passes.
        if (v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    if (negative)
        v = 0 - v;
    // The narrowing keeps the low 32 bits and then widens with the sign, so "-$FFFFFFFF" gives 1.
    out = bits == 32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v)) : static_cast<std::int64_t>(v);
    return true;
}

} // namespace

bool TryStrToInt(std::string_view s, int& value)
{
    // Parsed into a local, so value stays untouched on failure.
    std::int64_t v = 0;
    if (!ParseInteger(s, 32, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(std::string_view s, std::int64_t& value) { return ParseInteger(s, 64, value); }
