// Buffered, line-at-a-time reading of a descriptor with a zero-timeout readiness test.
#include "engine/input_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace {

// A descriptor whose bytes are ready now (or whose end is: a read then returns 0).
bool descriptor_ready(int fd, int timeout_ms) {
    pollfd pfd = {fd, POLLIN, 0};
    int n;
    while ((n = poll(&pfd, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    return n != 0; // an error counts as ready so that the read reports it
}

// A UTF-8 byte-order mark that some editors and GUIs put at the very start of the input.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

void complete_line(LineReader* reader) {
    std::string& line = reader->partial;
    if (!reader->started && line.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0)
        line.erase(0, BYTE_ORDER_MARK.size());
    reader->started = true;
    reader->lines.push_back(std::move(line));
    line.clear();
}

void absorb(LineReader* reader, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::string& line = reader->partial;
        if (bytes[i] == '\n')
            complete_line(reader);
        else if (line.size() < MAX_LINE_LENGTH)
            line += bytes[i];
        else if (line.size() == MAX_LINE_LENGTH)
            line += '\n'; // the cut mark; the rest of the line is dropped
    }
}

void close_reader(LineReader* reader) {
    reader->closed = true;
    if (!reader->partial.empty()) complete_line(reader);
}

// One read of what is there; false once input has ended.
bool read_some(LineReader* reader) {
    char chunk[4096];
    for (;;) {
        ssize_t n = read(reader->fd, chunk, sizeof chunk);
        if (n > 0) {
            absorb(reader, chunk, size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // A descriptor someone made non-blocking: wait for it instead of spinning.
        if (n < 0 && errno == EAGAIN) {
            descriptor_ready(reader->fd, -1);
            continue;
        }
        close_reader(reader);
        return false;
    }
}

} // namespace

void line_reader_fill(LineReader* reader, bool wait) {
    if (reader->closed) return;
    if (wait && !read_some(reader)) return;
    // Bounded, so that a writer that never pauses cannot hold up a polling search.
    for (int reads = 0; reads < 64 && descriptor_ready(reader->fd, 0); ++reads)
        if (!read_some(reader)) return;
}

bool line_reader_ready(LineReader* reader) {
    return !reader->lines.empty() || reader->closed || descriptor_ready(reader->fd, 0);
}

bool line_reader_next(LineReader* reader, std::string* line) {
    while (reader->lines.empty()) {
        if (reader->closed) return false;
        line_reader_fill(reader, true);
    }
    *line = std::move(reader->lines.front());
    reader->lines.pop_front();
    return true;
}

LineReader* standard_input() {
    static LineReader reader = {0, {}, {}, false, false};
    return &reader;
}
