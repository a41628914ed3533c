#include "engine/read_number.h"

#include <cctype>
#include <cstring>

bool read_number(const char* text, int64_t* value) {
    if (!text) return false;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    constexpr int64_t LIMIT = INT64_MAX / 10 - 10;
    int64_t n               = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        if (n < LIMIT) n = 10 * n + (*text - '0');
    *value = negative ? -n : n;
    return true;
}

bool read_int32(const char* text, int32_t* value) {
    int64_t n;
    if (!read_number(text, &n)) return false;
    *value = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
    return true;
}

const char* after_keyword(const char* line, const char* keyword) {
    const char* found = std::strstr(line, keyword);
    return found ? found + std::strlen(keyword) : nullptr;
}
