/*
 * Accumulates a token's leading digits in int64, then clamps that result for 32-bit callers.
 */
#include "engine/read_number.h"

bool read_number(std::string_view token, int64_t* value) {
    size_t i      = 0;
    bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) ++i;
    const size_t first_digit = i;
    // Below LIMIT, 10 * n + 9 still fits int64; beyond it, digits are consumed without changing n.
    constexpr int64_t LIMIT  = INT64_MAX / 10 - 10;
    int64_t n                = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        if (n < LIMIT) n = 10 * n + (token[i] - '0');
    if (i == first_digit) return false;
    *value = negative ? -n : n;
    return true;
}

bool read_int32(std::string_view token, int32_t* value) {
    int64_t n;
    // On failure n is still uninitialized, so return before the clamp reads it.
    if (!read_number(token, &n)) return false;
    *value = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
    return true;
}
