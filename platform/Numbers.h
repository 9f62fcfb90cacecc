// Integers read from text: settings values, script arguments, colour numbers.
#pragma once
#include <cstdint>
#include <string_view>

// Decimal digits with an optional sign, or hexadecimal ones after "$" or "0x", as many as the
// width holds; the hexadecimal digits give the bit pattern (so "$FFFFFFFF" is -1 as an int, and
// "$FFFFFFFFFFFFFFFF" as an int64), which a "-" negates. No blanks allowed; false when it is no
// such number or out of range.
bool TryStrToInt(std::string_view s, int& value);
bool TryStrToInt64(std::string_view s, std::int64_t& value);
