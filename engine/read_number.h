// Decimal numbers from protocol text, read the way "%d" would but without its overflow.
#pragma once

#include <cstdint>

// Skips leading white space, takes an optional sign and the digits; a value past the
// int64 range saturates. False (value untouched) when no digit follows.
bool read_number(const char* text, int64_t* value);
// The same, clamped into the int32 range.
bool read_int32(const char* text, int32_t* value);
// The text just after keyword's first occurrence in line, or null when absent.
const char* after_keyword(const char* line, const char* keyword);
