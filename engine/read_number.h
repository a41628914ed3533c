// Decimal numbers from protocol tokens.
#pragma once

#include <cstdint>
#include <string_view>

// A whole token of an optional sign and digits; a value past the int64 range saturates.
// False (value untouched) for anything else, such as "12ms" or an empty token.
bool read_number(std::string_view token, int64_t* value);
// The same, clamped into the int32 range.
bool read_int32(std::string_view token, int32_t* value);
