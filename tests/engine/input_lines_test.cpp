#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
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

} // namespace
