// Reporter hooks that collect what a search prints, one text per channel; a test clears
// the text before the search it reads.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "search/reporter.h"

enum CapturedChannel { CAPTURED_DIAGNOSTIC, CAPTURED_UCI, CAPTURED_LOG, CAPTURED_CHANNELS };

inline std::string& captured_text(int channel = CAPTURED_UCI) {
    static std::string text[CAPTURED_CHANNELS];
    return text[channel];
}

template <int Channel> void capture_into(const char* format, ...) {
    char buffer[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    captured_text(Channel) += buffer;
}
inline constexpr OutputHook capture_diagnostic = capture_into<CAPTURED_DIAGNOSTIC>;
inline constexpr OutputHook capture_uci        = capture_into<CAPTURED_UCI>;
inline constexpr OutputHook capture_log        = capture_into<CAPTURED_LOG>;

inline void captured_clear() {
    for (int channel = 0; channel < CAPTURED_CHANNELS; ++channel)
        captured_text(channel).clear();
}

// The channel's text split into lines, the newlines dropped.
inline std::vector<std::string> captured_lines(int channel = CAPTURED_UCI) {
    const std::string& text = captured_text(channel);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
