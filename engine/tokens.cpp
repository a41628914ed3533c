#include "engine/tokens.h"

namespace {

// The ASCII white space of the C locale: space, tab, LF, VT, FF, CR.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

TokenList split_tokens(std::string_view line) {
    // A NUL ends the text, as it ends the C string a GUI's line was built from.
    line = line.substr(0, line.find('\0'));
    TokenList tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i]))
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

std::string join_tokens(const TokenList& tokens, size_t first, size_t last) {
    std::string text;
    for (size_t i = first; i < last && i < tokens.size(); ++i) {
        if (i > first) text += ' ';
        text += tokens[i];
    }
    return text;
}

size_t find_token(const TokenList& tokens, std::string_view word, size_t first) {
    for (size_t i = first; i < tokens.size(); ++i)
        if (tokens[i] == word) return i;
    return tokens.size();
}

bool word_any_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}
