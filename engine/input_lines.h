// Protocol lines from standard input, read whole by a thread of their own with blocking
// reads: the search never waits on input, and no readiness test of the descriptor is
// needed (so the same code runs on Windows). The command loop takes the lines in order;
// while a search runs, a watch sees each line the moment it arrives.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Room for the longest legal game as one position line (about 17,700 plies, 90 KB) with
// blanks to spare. A longer line is kept as its first MAX_LINE_LENGTH characters plus a
// newline, a character no complete line can hold, so that it is refused rather than cut.
constexpr size_t MAX_LINE_LENGTH = 262144;

// What may wait for the command loop, far beyond what a GUI queues (a few lines while a
// search runs): bounded, so that a flood of input cannot take the memory. While no search
// runs the reader stops reading when the queue is full, and nothing is lost; while one runs
// it reads on, so that the watch sees every line, and drops the lines past the bound that
// would wait (see line_reader_start for those it keeps).
constexpr size_t MAX_QUEUED_LINES = 100000;
constexpr size_t MAX_QUEUED_BYTES = 64 * MAX_LINE_LENGTH; // 16 MB of line text

// What becomes of a line a watch has seen.
enum class LineFate {
    KEEP,  // queued for the command loop
    TAKEN, // acted on by the watch, gone
    QUIT,  // the last line: everything still queued is dropped, the line alone stays
};

// Called on the reader's thread, under its lock; `line` is null once input has ended.
struct LineWatch {
    LineFate (*see)(void* context, const std::string* line);
    void* context;
};

struct LineReader {
    int fd;
    std::mutex lock;                 // guards everything below
    std::condition_variable changed; // a line arrived or input ended
    std::condition_variable room;    // a line was taken, or a watch began
    std::deque<std::string> lines;   // complete lines not yet taken, oldest first
    size_t queued_bytes;             // the text of `lines`
    bool dropping;                   // lines dropped since the queue was last empty
    std::deque<int64_t> read_us;     // when each of them was read (clock_us)
    int64_t taken_read_us;           // when the line last taken was read; 0 = none yet
    std::string partial;             // the start of a line whose newline has not arrived
    bool closed;                     // end of input (or a read error) seen
    bool started;                    // the first line has been taken apart (its BOM skipped)
    uint64_t arrivals;               // lines and the end seen so far: what waiters watch
    LineWatch watch;                 // see is null when no search runs
    bool (*is_last)(const std::string& line);  // none: every line may have more behind it
    bool (*is_vital)(const std::string& line); // kept past the bound (none: no line is)
    void (*report_drop)();                     // told of the first line dropped (may be none)
    bool finished;                             // the last line came: nothing more is taken in
    std::thread thread;
};

// A line longer than MAX_LINE_LENGTH, of which only the start was kept.
inline bool line_is_cut(const std::string& line) { return !line.empty() && line.back() == '\n'; }

// Starts the reading thread on `fd`; it ends at the end of input or after a line for
// which `is_last` holds (quit: nothing after it is read). A line past the bound is dropped
// unseen, except a last line and one for which `is_vital` holds: that is shown to the watch,
// and kept if it must wait while the queue is under twice the bound. The first line dropped
// after the queue was last empty calls `report_drop`, on the reading thread.
void line_reader_start(LineReader* reader, int fd, bool (*is_last)(const std::string& line),
                       bool (*is_vital)(const std::string& line) = nullptr,
                       void (*report_drop)()                     = nullptr);
// Waits for the reading thread, which must have ended or be about to (see above).
void line_reader_join(LineReader* reader);
// The oldest line, waiting for one if needed. False once input has ended and every line
// has been taken; a last line without a newline is still returned.
bool line_reader_next(LineReader* reader, std::string* line);

// When the line last returned by line_reader_next was read (clock_us), however long it then
// waited in the queue; 0 before the first.
int64_t line_reader_taken_read_us(LineReader* reader);
// True once the last line (quit) has been read, whether or not it was taken yet: long work
// of the command loop gives up on it.
bool line_reader_finished(LineReader* reader);

// Input as the reading thread hands it over: bytes, then the end (tests call these directly).
void line_reader_absorb(LineReader* reader, const char* bytes, size_t count);
void line_reader_close(LineReader* reader);

// Shows the watch every queued line, oldest first, and then each new one as it arrives;
// `*seen` is set to the arrivals so far, for line_reader_wait.
void line_reader_watch(LineReader* reader, LineWatch watch, uint64_t* seen);
void line_reader_unwatch(LineReader* reader);
// Blocks until something arrives after `*seen`, which it then moves on.
void line_reader_wait(LineReader* reader, uint64_t* seen);
// Once input has ended nobody reads the answers: what is still queued is dropped.
void line_reader_drop_after_end(LineReader* reader);

// The process's standard input.
LineReader* standard_input();
