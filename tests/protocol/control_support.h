// Helpers for the tests of a running search: lines read with a deadline, bestmove parts,
// the last reported line, and a clock for the bounds on how soon the engine answers.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

using SteadyClock = std::chrono::steady_clock;

inline int ms_since(SteadyClock::time_point start) {
    return int(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

inline bool starts_with(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

struct Bestmove {
    std::string best, ponder; // ponder empty when the line names none
};

inline Bestmove parse_bestmove(const std::string& line) {
    Bestmove b;
    if (!starts_with(line, "bestmove ")) return {"not a bestmove line: " + line, ""};
    std::string rest = line.substr(9);
    size_t space     = rest.find(' ');
    b.best           = rest.substr(0, space);
    if (space != std::string::npos && starts_with(rest.substr(space), " ponder "))
        b.ponder = rest.substr(space + 8);
    return b;
}

// Every line that arrives within ms (the engine keeps running).
inline std::vector<std::string> lines_for(EngineProcess& engine, int ms) {
    std::vector<std::string> lines;
    auto start = SteadyClock::now();
    while (ms_since(start) < ms)
        if (auto line = engine.read_line(std::max(1, ms - ms_since(start)))) lines.push_back(*line);
    return lines;
}

inline bool any_starts_with(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (starts_with(line, prefix)) return true;
    return false;
}

// The last line of lines that starts with prefix, or an empty text.
inline std::string last_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (starts_with(*it, prefix)) return *it;
    return "";
}

// The first move of an info line's pv, or an empty text.
inline std::string pv_first_move(const std::string& line) {
    size_t at = line.find(" pv ");
    if (at == std::string::npos) return "";
    std::string rest = line.substr(at + 4);
    return rest.substr(0, rest.find(' '));
}

// The number after " key " in an info line, or -1.
inline long long info_field(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + " ");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 2));
}
