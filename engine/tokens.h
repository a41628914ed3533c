// Protocol lines as tokens: a token is a run of anything but ASCII white space, so blanks,
// tabs and a CR before the LF only separate tokens and never belong to one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using TokenList = std::vector<std::string_view>;

// The tokens of line up to its first NUL, viewing into it (line must outlive them).
TokenList split_tokens(std::string_view line);
// Tokens [first, last) joined by single spaces.
std::string join_tokens(const TokenList& tokens, size_t first, size_t last);
// Index of the first token equal to word at or after first, or tokens.size().
size_t find_token(const TokenList& tokens, std::string_view word, size_t first = 0);
// Equal but for the case of ASCII letters: option names and setoption's own words.
bool word_any_case(std::string_view a, std::string_view b);
