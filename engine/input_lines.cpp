// Line-at-a-time reading of a descriptor on a thread of its own.
#include "engine/input_lines.h"

#include <string_view>

#include "platform/console.h"
#include "search/search_clock.h"

namespace {

// A UTF-8 byte-order mark that some editors and GUIs put at the very start of the input.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The reading thread reads at most this much at a time.
constexpr size_t CHUNK_SIZE = 4096;

// Room in the queue for `bytes` more in one more line, within `times` the bound.
bool queue_has_room(const LineReader* reader, size_t bytes, size_t times) {
    return reader->lines.size() < times * MAX_QUEUED_LINES &&
           reader->queued_bytes + bytes <= times * MAX_QUEUED_BYTES;
}

// Room for every line a whole chunk could complete (one a byte) and for its bytes.
bool queue_has_room_for_chunk(const LineReader* reader) {
    return reader->lines.size() + CHUNK_SIZE <= MAX_QUEUED_LINES &&
           reader->queued_bytes + reader->partial.size() + CHUNK_SIZE <= MAX_QUEUED_BYTES;
}

void queue_push(LineReader* reader, std::string&& line, int64_t read_us) {
    reader->queued_bytes += line.size();
    reader->lines.push_back(std::move(line));
    reader->read_us.push_back(read_us);
}

void queue_erase(LineReader* reader, size_t i) {
    reader->queued_bytes -= reader->lines[i].size();
    reader->lines.erase(reader->lines.begin() + std::ptrdiff_t(i));
    reader->read_us.erase(reader->read_us.begin() + std::ptrdiff_t(i));
}

void queue_clear(LineReader* reader) {
    reader->lines.clear();
    reader->read_us.clear();
    reader->queued_bytes = 0;
    reader->dropping     = false;
}

void drop_line(LineReader* reader) {
    if (!reader->dropping && reader->report_drop) reader->report_drop();
    reader->dropping = true;
}

// Hands a complete line to the watch, if any, and queues what it leaves. Under the lock.
void complete_line(LineReader* reader) {
    std::string line;
    line.swap(reader->partial);
    if (!reader->started &&
        std::string_view(line).substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
        line.erase(0, BYTE_ORDER_MARK.size());
    reader->started = true;
    const bool last = reader->is_last && reader->is_last(line);
    if (!last && !queue_has_room(reader, line.size(), 1) &&
        !(reader->is_vital && reader->is_vital(line))) {
        drop_line(reader);
        return;
    }
    ++reader->arrivals;
    const LineWatch& watch = reader->watch;
    const LineFate fate    = watch.see ? watch.see(watch.context, &line) : LineFate::KEEP;
    if (fate == LineFate::QUIT) queue_clear(reader);
    if (fate == LineFate::QUIT || last) reader->finished = true;
    if (fate == LineFate::TAKEN) return;
    if (reader->finished || queue_has_room(reader, line.size(), 2))
        queue_push(reader, std::move(line), clock_us());
    else
        drop_line(reader);
}

// The reading thread: absorbs what arrives until the end, or up to the last line.
// While no search runs nothing needs to be seen at once: a full queue waits for the command
// loop instead of dropping what it has not read.
void read_lines(LineReader* reader) {
    char chunk[CHUNK_SIZE];
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(reader->lock);
            reader->room.wait(
                hold, [reader] { return reader->watch.see || queue_has_room_for_chunk(reader); });
        }
        const long n = console_read(reader->fd, chunk, sizeof chunk);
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

void line_reader_start(LineReader* reader, int fd, bool (*is_last)(const std::string& line),
                       bool (*is_vital)(const std::string& line), void (*report_drop)()) {
    reader->fd          = fd;
    reader->is_last     = is_last;
    reader->is_vital    = is_vital;
    reader->report_drop = report_drop;
    reader->thread      = std::thread(read_lines, reader);
}

void line_reader_join(LineReader* reader) {
    if (reader->thread.joinable()) reader->thread.join();
}

bool line_reader_next(LineReader* reader, std::string* line) {
    bool room = false;
    {
        std::unique_lock<std::mutex> hold(reader->lock);
        reader->changed.wait(hold, [reader] { return !reader->lines.empty() || reader->closed; });
        if (reader->lines.empty()) return false;
        reader->taken_read_us = reader->read_us.front();
        line->swap(reader->lines.front());
        reader->queued_bytes -= line->size();
        reader->lines.pop_front();
        reader->read_us.pop_front();
        if (reader->lines.empty()) reader->dropping = false;
        room = queue_has_room_for_chunk(reader);
    }
    if (room) reader->room.notify_all(); // the reader waits for no less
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
    {
        std::lock_guard<std::mutex> hold(reader->lock);
        reader->watch                  = watch;
        *seen                          = reader->arrivals;
        std::deque<std::string>& lines = reader->lines;
        for (size_t i = 0; i < lines.size();) {
            const LineFate fate = watch.see(watch.context, &lines[i]);
            if (fate == LineFate::QUIT) {
                std::string quit    = std::move(lines[i]);
                const int64_t since = reader->read_us[i];
                queue_clear(reader);
                queue_push(reader, std::move(quit), since);
                reader->finished = true;
                break;
            }
            if (fate == LineFate::TAKEN)
                queue_erase(reader, i);
            else
                ++i;
        }
        if (reader->closed) watch.see(watch.context, nullptr);
    }
    reader->room.notify_all(); // every line must now be read as it comes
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
    if (reader->closed) queue_clear(reader);
}

LineReader* standard_input() {
    static LineReader reader{};
    return &reader;
}
