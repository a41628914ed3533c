// Protocol lines from standard input. Lines are taken whole: while a search polls, a line
// whose end has not arrived yet waits in `partial` instead of blocking the search.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

// Room for the longest legal game as one position line (about 17,700 plies, 90 KB) with
// blanks to spare. A longer line is kept as its first MAX_LINE_LENGTH characters plus a
// newline, a character no complete line can hold, so that it is refused rather than cut.
constexpr size_t MAX_LINE_LENGTH = 262144;

struct LineReader {
    int fd;
    std::deque<std::string> lines; // complete lines read but not yet taken, oldest first
    std::string partial;           // the start of a line whose newline has not arrived
    bool closed;                   // end of input (or a read error) seen
    bool started;                  // the first line has been taken apart (its BOM skipped)
};

// A line longer than MAX_LINE_LENGTH, of which only the start was kept.
inline bool line_is_cut(const std::string& line) { return !line.empty() && line.back() == '\n'; }

// Reads what has arrived; with `wait`, first blocks until something arrives or input ends.
void line_reader_fill(LineReader* reader, bool wait);
// A complete line is waiting, or bytes or the end of input are ready on the descriptor.
bool line_reader_ready(LineReader* reader);
// The oldest line, waiting for one if needed. False once input has ended and every line
// has been taken; a last line without a newline is still returned.
bool line_reader_next(LineReader* reader, std::string* line);

// The process's standard input.
LineReader* standard_input();
