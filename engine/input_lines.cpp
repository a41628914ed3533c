// Line-at-a-time reading of a descriptor on a thread of its own.
#include "engine/input_lines.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <string_view>

#include "search/search_clock.h"

namespace {

// A UTF-8 byte-order mark that some editors and GUIs put at the very start of the input.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Hands a complete line to the watch, if any, and queues what it leaves. Under the lock.
void complete_line(LineReader* reader) {
    std::string line;
    line.swap(reader->partial);
    if (!reader->started &&
        std::string_view(line).substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
        line.erase(0, BYTE_ORDER_MARK.size());
    reader->started = true;
    ++reader->arrivals;
    const LineWatch& watch = reader->watch;
    const LineFate fate    = watch.see ? watch.see(watch.context, &line) : LineFate::KEEP;
    if (fate == LineFate::QUIT) {
        reader->lines.clear();
        reader->read_us.clear();
    }
    if (fate == LineFate::QUIT || (reader->is_last && reader->is_last(line)))
        reader->finished = true;
    if (fate != LineFate::TAKEN) {
        reader->lines.push_back(std::move(line));
        reader->read_us.push_back(clock_us());
    }
}

// One blocking read; 0 at the end of input or on an error.
long read_chunk(int fd, char* chunk, unsigned size) {
    for (;;) {
#ifdef _WIN32
        const long n = _read(fd, chunk, size);
#else
        const long n = long(read(fd, chunk, size));
        if (n < 0 && errno == EINTR) continue;
        // A descriptor someone made non-blocking: wait for it instead of spinning.
        if (n < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
#endif
        return n > 0 ? n : 0;
    }
}

// The reading thread: absorbs what arrives until the end, or up to the last line.
void read_lines(LineReader* reader) {
    char chunk[4096];
    for (;;) {
        const long n = read_chunk(reader->fd, chunk, sizeof chunk);
        if (n == 0) break;
        line_reader_absorb(reader, chunk, size_t(n));
        std::lock_guard<std::mutex> hold(reader->lock);
        if (reader->finished) return;
    }
    line_reader_close(reader);
}

} // namespace

void line_reader_absorb(LineReader* reader, const char* bytes, size_t count) {
    {
        std::lock_guard<std::mutex> hold(reader->lock);
        for (size_t i = 0; i < count && !reader->finished; ++i) {
            std::string& line = reader->partial;
            if (bytes[i] == '\n')
                complete_line(reader);
            else if (line.size() < MAX_LINE_LENGTH)
                line += bytes[i];
            else if (line.size() == MAX_LINE_LENGTH)
                line += '\n'; // the cut mark; the rest of the line is dropped
        }
    }
    reader->changed.notify_all();
}

void line_reader_close(LineReader* reader) {
    {
        std::lock_guard<std::mutex> hold(reader->lock);
        if (!reader->partial.empty()) complete_line(reader);
        reader->closed = true;
        ++reader->arrivals;
        if (reader->watch.see) reader->watch.see(reader->watch.context, nullptr);
    }
    reader->changed.notify_all();
}

void line_reader_start(LineReader* reader, int fd, bool (*is_last)(const std::string& line)) {
    reader->fd      = fd;
    reader->is_last = is_last;
    reader->thread  = std::thread(read_lines, reader);
}

void line_reader_join(LineReader* reader) {
    if (reader->thread.joinable()) reader->thread.join();
}

bool line_reader_next(LineReader* reader, std::string* line) {
    std::unique_lock<std::mutex> hold(reader->lock);
    reader->changed.wait(hold, [reader] { return !reader->lines.empty() || reader->closed; });
    if (reader->lines.empty()) return false;
    *line = std::move(reader->lines.front());
    reader->lines.pop_front();
    reader->taken_read_us = reader->read_us.front();
    reader->read_us.pop_front();
    return true;
}

int64_t line_reader_taken_read_us(LineReader* reader) {
    std::lock_guard<std::mutex> hold(reader->lock);
    return reader->taken_read_us;
}

bool line_reader_finished(LineReader* reader) {
    std::lock_guard<std::mutex> hold(reader->lock);
    return reader->finished;
}

void line_reader_watch(LineReader* reader, LineWatch watch, uint64_t* seen) {
    std::lock_guard<std::mutex> hold(reader->lock);
    reader->watch                  = watch;
    *seen                          = reader->arrivals;
    std::deque<std::string>& lines = reader->lines;
    for (size_t i = 0; i < lines.size();) {
        const LineFate fate        = watch.see(watch.context, &lines[i]);
        std::deque<int64_t>& times = reader->read_us;
        if (fate == LineFate::QUIT) {
            lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(i));
            times.erase(times.begin(), times.begin() + std::ptrdiff_t(i));
            lines.resize(1);
            times.resize(1);
            reader->finished = true;
            break;
        }
        if (fate == LineFate::TAKEN) {
            lines.erase(lines.begin() + std::ptrdiff_t(i));
            times.erase(times.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (reader->closed) watch.see(watch.context, nullptr);
}

void line_reader_unwatch(LineReader* reader) {
    std::lock_guard<std::mutex> hold(reader->lock);
    reader->watch = {};
}

void line_reader_wait(LineReader* reader, uint64_t* seen) {
    std::unique_lock<std::mutex> hold(reader->lock);
    reader->changed.wait(hold, [reader, seen] { return reader->arrivals != *seen; });
    *seen = reader->arrivals;
}

void line_reader_drop_after_end(LineReader* reader) {
    std::lock_guard<std::mutex> hold(reader->lock);
    if (!reader->closed) return;
    reader->lines.clear();
    reader->read_us.clear();
}

LineReader* standard_input() {
    static LineReader reader{};
    return &reader;
}
