#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/input_lines.h"

namespace {

using Lines = std::vector<std::string>;

// A reader fed by the test as the reading thread feeds it.
struct Reader : ::testing::Test {
    LineReader reader{};
    void absorb(const std::string& text) { line_reader_absorb(&reader, text.data(), text.size()); }
    Lines lines() const { return {reader.lines.begin(), reader.lines.end()}; }
};

TEST_F(Reader, TakesOnlyWholeLines) {
    absorb("isready\nposition sta");
    EXPECT_EQ(lines(), Lines{"isready"});
    EXPECT_EQ(reader.partial, "position sta");
    absorb("rtpos\r\n\nstop\n");
    // A carriage return stays part of the line, and an empty line is a line.
    EXPECT_EQ(lines(), (Lines{"isready", "position startpos\r", "", "stop"}));
    EXPECT_FALSE(reader.closed);
}

TEST_F(Reader, NextLineInOrderThenEndOfInput) {
    absorb("uci\ngo depth 1");
    line_reader_close(&reader);
    std::string line;
    ASSERT_TRUE(line_reader_next(&reader, &line));
    EXPECT_EQ(line, "uci");
    ASSERT_TRUE(line_reader_next(&reader, &line)); // the last line needs no newline
    EXPECT_EQ(line, "go depth 1");
    EXPECT_FALSE(line_reader_next(&reader, &line));
    EXPECT_FALSE(line_reader_next(&reader, &line));
}

TEST_F(Reader, OverLongLineIsMarkedCutAndItsTailDropped) {
    absorb(std::string(MAX_LINE_LENGTH, 'x'));
    absorb(std::string(100000, 'x') + "uci\nisready\n");
    ASSERT_EQ(reader.lines.size(), 2u);
    EXPECT_TRUE(line_is_cut(reader.lines[0]));
    EXPECT_TRUE(reader.lines[0] == std::string(MAX_LINE_LENGTH, 'x') + "\n");
    EXPECT_EQ(reader.lines[1], "isready");
    EXPECT_FALSE(line_is_cut(reader.lines[1]));
}

// Only at the very start of the input is a byte-order mark not part of the line.
TEST_F(Reader, ByteOrderMarkAtTheStartIsSkipped) {
    absorb("\xEF\xBB\xBFuci\n\xEF\xBB\xBFisready\n");
    EXPECT_EQ(lines(), (Lines{"uci", "\xEF\xBB\xBFisready"}));
}

// A watch that takes "t", ends everything on "q" and records what it saw.
struct Seen {
    Lines lines;
    bool ended = false;
};
LineFate see(void* context, const std::string* line) {
    auto* seen = static_cast<Seen*>(context);
    if (!line) {
        seen->ended = true;
        return LineFate::KEEP;
    }
    seen->lines.push_back(*line);
    return *line == "t" ? LineFate::TAKEN : *line == "q" ? LineFate::QUIT : LineFate::KEEP;
}

TEST_F(Reader, WatchSeesQueuedLinesFirstThenEachNewOne) {
    Seen seen;
    uint64_t arrivals = 0;
    absorb("a\nt\n");
    line_reader_watch(&reader, {see, &seen}, &arrivals);
    EXPECT_EQ(arrivals, 2u);
    absorb("b\nt\nc");
    EXPECT_EQ(seen.lines, (Lines{"a", "t", "b", "t"}));
    EXPECT_EQ(lines(), (Lines{"a", "b"}));
    line_reader_wait(&reader, &arrivals); // returns at once: lines came after the watch began
    EXPECT_EQ(arrivals, 4u);
    line_reader_close(&reader);
    EXPECT_TRUE(seen.ended);
    EXPECT_EQ(lines(), (Lines{"a", "b", "c"}));
    line_reader_unwatch(&reader);
    line_reader_drop_after_end(&reader);
    EXPECT_TRUE(lines().empty());
}

TEST_F(Reader, QuitDropsWhatIsQueuedAndEndsTheInput) {
    Seen seen;
    uint64_t arrivals = 0;
    absorb("a\nb\n");
    line_reader_watch(&reader, {see, &seen}, &arrivals);
    absorb("q\nc\n");
    EXPECT_EQ(lines(), Lines{"q"});
    EXPECT_TRUE(reader.finished);
    EXPECT_EQ(seen.lines, (Lines{"a", "b", "q"})); // nothing after it is taken in
}

// The bound of what waits: a watch that keeps every line but "t" and "q", as a running
// search does, with "t", "v" and "q" standing for the commands that must always get through.
struct Bounded : Reader {
    static inline int reports = 0;
    Seen seen;
    uint64_t arrivals = 0;
    Bounded() {
        reports            = 0;
        reader.is_vital    = [](const std::string& line) { return line == "t" || line == "v"; };
        reader.is_last     = [](const std::string& line) { return line == "q"; };
        reader.report_drop = [] { ++reports; };
    }
    void absorb_lines(const std::string& line, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += line + "\n";
        absorb(text);
    }
    void take(size_t count) {
        std::string line;
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(line_reader_next(&reader, &line));
    }
};

TEST_F(Bounded, PastTheLineBoundOnlyVitalLinesGetThroughAndTheDropIsReportedOnce) {
    line_reader_watch(&reader, {see, &seen}, &arrivals);
    absorb_lines("a", MAX_QUEUED_LINES);
    EXPECT_EQ(reader.lines.size(), MAX_QUEUED_LINES);
    EXPECT_EQ(reports, 0);
    absorb("b\nt\nv\nc\n");
    // Dropped lines are never seen; the vital ones are, and kept when they must wait.
    EXPECT_EQ(Lines(seen.lines.end() - 3, seen.lines.end()), (Lines{"a", "t", "v"}));
    EXPECT_EQ(reader.lines.size(), MAX_QUEUED_LINES + 1);
    EXPECT_EQ(reader.lines.back(), "v");
    EXPECT_EQ(reader.arrivals, MAX_QUEUED_LINES + 2);
    EXPECT_EQ(reports, 1);
    // Still full after a line is taken: more is dropped, and not reported again.
    take(1);
    absorb("d\n");
    EXPECT_EQ(reader.lines.back(), "v");
    EXPECT_EQ(reports, 1);
    // Once the queue has emptied, lines are kept again, and a new drop is reported.
    take(MAX_QUEUED_LINES);
    absorb_lines("e", MAX_QUEUED_LINES + 1);
    EXPECT_EQ(reader.lines.size(), MAX_QUEUED_LINES);
    EXPECT_EQ(reports, 2);
    // The last line always gets in.
    absorb("q\n");
    EXPECT_EQ(reader.lines.back(), "q");
    EXPECT_TRUE(reader.finished);
}

TEST_F(Bounded, BytesAreBoundedAndSoAreVitalLinesAtTwiceTheBound) {
    const std::string longest(MAX_LINE_LENGTH, 'x');
    absorb_lines(longest, MAX_QUEUED_BYTES / MAX_LINE_LENGTH + 1);
    EXPECT_EQ(reader.lines.size(), MAX_QUEUED_BYTES / MAX_LINE_LENGTH);
    EXPECT_EQ(reader.queued_bytes, MAX_QUEUED_BYTES);
    absorb("y\nv\n");
    EXPECT_EQ(reader.lines.back(), "v");
    EXPECT_EQ(reports, 1);
    // A flood of vital lines: what waits stays within twice the bound, the last line too.
    take(reader.lines.size());
    absorb_lines("a", MAX_QUEUED_LINES);
    absorb_lines("v", MAX_QUEUED_LINES + 10);
    EXPECT_EQ(reader.lines.size(), 2 * MAX_QUEUED_LINES);
    absorb("q\n");
    EXPECT_EQ(reader.lines.size(), 2 * MAX_QUEUED_LINES + 1);
    EXPECT_EQ(reader.lines.back(), "q");
}

// The reading thread on a real pipe, as a GUI writes into the engine's stdin: it stops at
// the last line, so that the process can end while the GUI keeps the pipe open.
TEST(ReaderThread, ReadsUntilTheLastLineOrTheEnd) {
    for (bool end_by_quit : {true, false}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        LineReader reader{};
        line_reader_start(&reader, fds[0], [](const std::string& line) { return line == "quit"; });
        const std::string text = end_by_quit ? "uci\nquit\nisready\n" : "uci\nisready";
        ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
        if (!end_by_quit) close(fds[1]);
        std::string line;
        Lines got;
        while (got.size() < 2 && line_reader_next(&reader, &line))
            got.push_back(line);
        EXPECT_EQ(got, (Lines{"uci", end_by_quit ? "quit" : "isready"}));
        line_reader_join(&reader);
        EXPECT_EQ(reader.closed, !end_by_quit);
        if (end_by_quit) close(fds[1]);
        close(fds[0]);
    }
}

// While no search runs a full queue stops the reading instead of dropping: a script piped in
// all at once loses nothing, and what waits stays within the bound.
TEST(ReaderThread, AFullQueueWaitsForTheCommandLoopWhenNoSearchRuns) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    LineReader reader{};
    static int reports = 0;
    line_reader_start(
        &reader, fds[0], [](const std::string& line) { return line == "quit"; },
        [](const std::string&) { return false; }, [] { ++reports; });
    const size_t total = MAX_QUEUED_LINES + 50000;
    std::thread writer([&] {
        std::string text;
        for (size_t i = 0; i < total; ++i)
            text += std::to_string(i % 10) + "\n";
        text += "quit\n";
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
    });
    // Let the reader fill the queue before anything is taken (bounded wait, no timing test).
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard<std::mutex> hold(reader.lock);
            if (reader.lines.size() + 4096 > MAX_QUEUED_LINES) break;
        }
        usleep(5000);
    }
    size_t taken = 0, most = 0;
    bool in_order = true;
    std::string line;
    while (line_reader_next(&reader, &line) && line != "quit") {
        in_order = in_order && line == std::to_string(taken % 10);
        ++taken;
        std::lock_guard<std::mutex> hold(reader.lock);
        most = std::max(most, reader.lines.size());
    }
    EXPECT_EQ(taken, total);
    EXPECT_TRUE(in_order);
    EXPECT_LE(most, MAX_QUEUED_LINES);
    EXPECT_EQ(reports, 0);
    writer.join();
    line_reader_join(&reader);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
