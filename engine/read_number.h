// Decimal numbers from protocol tokens.
#pragma once

#include <cstdint>
#include <string_view>

// The integer a token starts with: an optional sign and digits, read up to the first other
// character, as C's own readers do, so "805.5" is 805 and "64MB" is 64 (a GUI that computes
// times in floating point sends fractions). A value past the int64 range saturates. False
// (value untouched) when no digit comes first, such as "ms12", "-" or an empty token.
bool read_number(std::string_view token, int64_t* value);
// The same, clamped into the int32 range.
bool read_int32(std::string_view token, int32_t* value);
