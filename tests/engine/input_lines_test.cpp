#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/input_lines.h"

namespace {

// A reader on a pipe the test writes into, as a GUI writes into the engine's stdin.
struct PipeReader : ::testing::Test {
    int fds[2] = {-1, -1};
    LineReader reader{};
    PipeReader() {
        EXPECT_EQ(pipe(fds), 0);
        reader.fd = fds[0];
    }
    ~PipeReader() override {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    void write_text(const std::string& text) {
        ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void close_writer() {
        close(fds[1]);
        fds[1] = -1;
    }
    std::vector<std::string> lines() const { return {reader.lines.begin(), reader.lines.end()}; }
};

TEST_F(PipeReader, PollingTakesOnlyWholeLines) {
    line_reader_fill(&reader, false); // nothing there: returns at once
    EXPECT_FALSE(line_reader_ready(&reader));
    write_text("isready\nposition sta");
    EXPECT_TRUE(line_reader_ready(&reader));
    line_reader_fill(&reader, false);
    EXPECT_EQ(lines(), std::vector<std::string>{"isready"});
    EXPECT_EQ(reader.partial, "position sta");
    write_text("rtpos\r\n\nstop\n");
    line_reader_fill(&reader, false);
    // A carriage return stays part of the line, and an empty line is a line.
    EXPECT_EQ(lines(), (std::vector<std::string>{"isready", "position startpos\r", "", "stop"}));
    EXPECT_FALSE(reader.closed);
}

TEST_F(PipeReader, NextLineInOrderThenEndOfInput) {
    write_text("uci\ngo depth 1");
    close_writer();
    std::string line;
    ASSERT_TRUE(line_reader_next(&reader, &line));
    EXPECT_EQ(line, "uci");
    ASSERT_TRUE(line_reader_next(&reader, &line)); // the last line needs no newline
    EXPECT_EQ(line, "go depth 1");
    EXPECT_FALSE(line_reader_next(&reader, &line));
    EXPECT_FALSE(line_reader_next(&reader, &line));
    EXPECT_TRUE(line_reader_ready(&reader)); // the end counts as ready: no one waits for it
}

TEST_F(PipeReader, OverLongLineIsMarkedCutAndItsTailDropped) {
    std::string text = std::string(MAX_LINE_LENGTH, 'x') + "uci\nisready\n";
    // Larger than a pipe holds: write and read in turns.
    size_t done = 0;
    while (done < text.size()) {
        size_t part = std::min<size_t>(16384, text.size() - done);
        write_text(text.substr(done, part));
        done += part;
        line_reader_fill(&reader, false);
    }
    ASSERT_EQ(reader.lines.size(), 2u);
    EXPECT_TRUE(line_is_cut(reader.lines[0]));
    EXPECT_TRUE(reader.lines[0] == std::string(MAX_LINE_LENGTH, 'x') + "\n");
    EXPECT_EQ(reader.lines[1], "isready");
    EXPECT_FALSE(line_is_cut(reader.lines[1]));
}

// Only at the very start of the input is a byte-order mark not part of the line.
TEST_F(PipeReader, ByteOrderMarkAtTheStartIsSkipped) {
    write_text("\xEF\xBB\xBFuci\n\xEF\xBB\xBFisready\n");
    line_reader_fill(&reader, false);
    ASSERT_EQ(reader.lines.size(), 2u);
    EXPECT_EQ(reader.lines[0], "uci");
    EXPECT_EQ(reader.lines[1], "\xEF\xBB\xBFisready");
}

} // namespace
