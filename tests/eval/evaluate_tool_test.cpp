// `tern eval "<FEN>"` from the outside: the printed result and its robustness.
#include <gtest/gtest.h>

#include <string>

#include "support/tool_run.h"

namespace {

ToolRun run_eval(const std::string& arguments) { return run_tool("eval", arguments); }

// Trailing newlines are skipped first, so blank lines at the end don't count; empty or all-newline
// output gives an empty string.
std::string last_line(const std::string& text) {
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = text.rfind('\n', end);
    // For "a\nbc\n", end is 3 and start is 1, giving two characters from index 2. Without an
    // earlier newline start is npos, and the unsigned subtraction wraps to end + 1, the whole
    // line's length.
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST(EvaluateToolTest, PrintsTheScoreLast) {
    const struct {
        const char* fen;
        const char* line;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Evaluation: 0"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "Evaluation: -70"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "Evaluation: 70"},
        {"8/8/8/3Q4/8/2K5/8/k7 w - - 0 1", "Evaluation: 1043"},
    };
    for (const auto& c : cases) {
        // The FEN contains spaces, so the quotes keep it a single argument.
        ToolRun run = run_eval(std::string("'") + c.fen + "'");
        EXPECT_EQ(run.status, 0) << c.fen;
        EXPECT_EQ(last_line(run.output), c.line) << run.output;
        EXPECT_NE(run.output.find("total"), std::string::npos) << "terms are listed";
    }
}

TEST(EvaluateToolTest, MalformedTextsStillGetAScore) {
    const char* const texts[] = {
        "''",
        "'garbage'",
        "' rnbqkbnr/pppppppp w'",
        "'8/8/8/8/8/8/8/8 w - - 0 1'", // no kings at all
        "'KKKKKKKK/QQQQQQQQ/PPPPPPPP/PPPPPPPP/pppppppp/qqqqqqqq/kkkkkkkk/nnnnnnnn b'",
        "'P7/8/8/8/8/8/8/7p w - - 0 1'", // pawns on the last ranks
        "'rnbqkbnr/pppppppp/9/99/8/8/PPPPPPPP/RNBQKBNRRRRRR/8/8 w KQkq z9 0 1'",
    };
    for (const char* text : texts) {
        ToolRun run = run_eval(text);
        EXPECT_EQ(run.status, 0) << text;
        // Searching backwards from position 0 can match only at the very start, making this a
        // prefix test; the score itself is left open.
        EXPECT_EQ(last_line(run.output).rfind("Evaluation: ", 0), 0u) << text << "\n" << run.output;
    }
}

// Unlike the quoted empty text above, which must still score, this passes no argument at all.
TEST(EvaluateToolTest, MissingArgumentIsAnError) {
    ToolRun run = run_eval("");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output.find("Evaluation"), std::string::npos);
}

} // namespace
