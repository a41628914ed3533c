/*
 * Runs the engine as a process of its own, sends it UCI lines and checks what comes back: replies
 * on standard output, text on stderr, the exit status and the snapshot file uci_next.epd. Sending
 * does not wait for the engine, so a test calls sync before it looks at the file or at stderr;
 * sync gives the lines printed up to then, or nothing if no answer came. A test that sends several
 * lines to one engine also checks that state left by one line does not spoil the next.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/input_lines.h"
#include "protocol/engine_process.h"

namespace {

// A snapshot has the first four FEN fields and a newline, without the move counters.
const char* const START_SNAPSHOT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";

TEST(UciProtocol, IdentificationBlock) {
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    engine.send("uci");
    // The closing uciok is part of the returned lines, which is why the expected list ends with
    // it.
    std::vector<std::string> lines          = engine.read_until("uciok");
    const std::vector<std::string> expected = {
        "id name Tern v444 ZR (unknown)",
        "id author Tern Developers",
        "option name Hash type spin default 48 min 1 max 1024",
        "option name Ponder type check default true",
        "option name Move Overhead type spin default 50 min 0 max 5000",
        "option name MultiPV type spin default 1 min 1 max 256",
        "option name Clear Hash type button",
        "option name Threads type spin default 1 min 1 max 512",
        "option name UCI_Chess960 type check default false",
        "option name OwnBook type check default false",
        "option name BookFile type string default <empty>",
        "option name BookBestMove type check default false",
        "option name SyzygyPath type string default <empty>",
        "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
        "option name Syzygy50MoveRule type check default true",
        "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 1350 min 1350 max 2000",
        "option name Skill Level type spin default 20 min 0 max 20",
        "uciok",
    };
    // The whole list is compared, so a new option, another default or a changed order fails here
    // until the expected list is changed too.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(engine.take_stderr(), "");
}

TEST(UciProtocol, EndOfInputAndQuitExitWithZero) {
    {
        EngineProcess engine;
        // The answered isready shows that the engine was up and reading before its input is
        // closed, so the zero status is not that of a process that never got going.
        engine.send("isready");
        EXPECT_EQ(engine.read_line(), "readyok");
        engine.close_input();
        EXPECT_EQ(engine.wait_exit(), 0);
    }
    {
        EngineProcess engine;
        // The position gives the engine a game to tear down when it quits.
        engine.send("position startpos moves e2e4");
        // Nothing after quit is handled, even with input still open.
        engine.send_raw("quit\nisready\n");
        // The input is still open here, so only the quit line can have ended the process.
        EXPECT_EQ(engine.wait_exit(), 0);
        // Had the isready behind quit been handled, its readyok would be waiting to be read now.
        EXPECT_EQ(engine.read_line(100), std::nullopt);
    }
    {
        EngineProcess engine; // a state that was never created is fine too
        engine.close_input();
        EXPECT_EQ(engine.wait_exit(), 0);
    }
}

TEST(UciProtocol, SetupSequenceIsSilent) {
    EngineProcess engine;
    // The Hash lines go through a missing value word, a missing value, text in place of a number
    // and a number too large for 64 bits. The others are commands that need no reply, among them
    // stop and ponderhit with no search running, and an unknown word.
    for (const char* line :
         {"setoption name Hash value 16", "setoption name Hash value 1", "setoption name Hash",
          "setoption name Hash value", "setoption name Hash value abc",
          "setoption name Ponder value false",
          "setoption name Hash value 99999999999999999999999999", "debug on", "stop", "ponderhit",
          "register later", "setoption name Hash value 1", "ucinewgame", "ucinewgame", "hello"})
        engine.send(line);
    auto lines = engine.sync();
    // The result must be checked before it is dereferenced, since an engine that died or hung
    // gives no list at all.
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
    EXPECT_EQ(engine.read_file("uci_next.epd"), std::nullopt); // only position writes it
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(), 0);
}

// One position command with the effects it must have on the snapshot file and on stderr.
struct SnapshotCase {
    const char* command;
    const char* snapshot; // null: no file written
    bool lists_moves;     // an unmatched move lists the generated moves on stderr
};

TEST(UciProtocol, PositionCommandAndSnapshot) {
    // Two fields follow rules of their own. The castling field reads KQkq in every snapshot here,
    // even after castling or with bare kings. The en passant square appears only when a pawn
    // stands ready to capture: e2e4 from the start gives "-", but f7f5 beside the white pawn on e5
    // gives f6.
    const SnapshotCase cases[] = {
        {"position startpos", START_SNAPSHOT, false},
        {"position startpos moves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n",
         false},
        {"position   startpos   moves   e2e4    e7e5   g1f3  ",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -\n", false},
        {"position startpos moves e2e4 d7d5 e4e5 f7f5",
         "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6\n", false},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b KQkq -\n", false},
        // An unmatched move keeps what came before it.
        {"position startpos moves e2e4 e7e5 e1e3 g1f3",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n", true},
        {"position startpos moves e2e4 e7",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n", true},
        {"position startpos moves e2e4q e7e5",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n", true},
        {"position startpos moves i2i4", START_SNAPSHOT, true},
        {"position startpos moves", START_SNAPSHOT, false},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1",
         "4k3/8/8/8/8/8/8/5RK1 b KQkq -\n", false},
        {"position fen 8/8/8/8/8/8/8/K6k b - -", "8/8/8/8/8/8/8/K6k b KQkq -\n", false},
        // Promotions: the letter picks the piece, none gives the queen listed first.
        {"position fen 1n2k3/P7/8/8/8/8/8/4K3 w - - moves a7a8", "Qn2k3/8/8/8/8/8/8/4K3 b KQkq -\n",
         false},
        {"position fen 1n2k3/P7/8/8/8/8/8/4K3 w - - moves a7b8n e8e7",
         "1N6/4k3/8/8/8/8/8/4K3 w KQkq -\n", false},
        {"position fen 1n2k3/P7/8/8/8/8/8/4K3 w - - moves a7a8r  e8e7",
         "Rn6/4k3/8/8/8/8/8/4K3 w KQkq -\n", false},
        {"position fen 4k3/8/8/8/8/8/p7/4K3 b - - moves a2a1b", "4k3/8/8/8/8/8/8/b3K3 w KQkq -\n",
         false},
        // A FEN that lacks its last fields does not read them from the move list.
        {"position fen 4k3/8/8/8/4p3/8/3P4/4K3 w moves d2d4", "4k3/8/8/8/3Pp3/8/8/4K3 b KQkq d3\n",
         false},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - moves e3e4", "4k3/8/8/8/8/8/8/4K3 w KQkq -\n",
         true},
    };
    // One engine serves all cases, so each position must fully replace the one before it.
    EngineProcess engine;
    for (const SnapshotCase& c : cases) {
        // Without this a command that writes nothing would be judged by the file of the previous
        // case.
        engine.remove_file("uci_next.epd");
        engine.send(c.command);
        // The answer to sync shows that the position line has been dealt with, so the file and
        // stderr can be read.
        auto out = engine.sync();
        ASSERT_TRUE(out) << c.command;
        EXPECT_TRUE(out->empty()) << c.command;
        // A missing file becomes the text "(none)", which equals no snapshot in the table and
        // reads clearly in a failure.
        EXPECT_EQ(engine.read_file("uci_next.epd").value_or("(none)"), c.snapshot) << c.command;
        // Cases without a listing follow cases with one, so this must give only the text written
        // since the last call.
        std::string err = engine.take_stderr();
        EXPECT_EQ(!err.empty(), c.lists_moves) << c.command << ": " << err;
    }
}

TEST(UciProtocol, UnmatchedMoveListsGeneratedMoves) {
    EngineProcess engine;
    // The king cannot go from e1 to e3, so the third move matches nothing and the listing is for
    // White after e2e4 e7e5.
    engine.send("position startpos moves e2e4 e7e5 e1e3");
    ASSERT_TRUE(engine.sync());
    std::string err = engine.take_stderr();
    EXPECT_EQ(err.back(), '\n');
    // The listing uses long notation: a piece letter except for pawns, a hyphen between the
    // squares and a space after each move.
    for (const char* text : {"Ng1-e2 ", "Ke1-e2 ", "Qd1-h5 ", "a2-a4 "})
        EXPECT_NE(err.find(text), std::string::npos) << text;
    EXPECT_EQ(err.find("e1-e3"), std::string::npos);
}

TEST(UciProtocol, PositionWithoutArgumentWritesNothing) {
    EngineProcess engine;
    // None of these has startpos or fen as its first argument, and xposition shows that the
    // command must match as a whole word.
    for (const char* line : {"position", "position ", "position foo moves e2e4", "xposition"}) {
        engine.send(line);
        ASSERT_TRUE(engine.sync());
        // The file is never removed in this loop, so the first line that wrongly writes it makes
        // the later checks fail as well.
        EXPECT_EQ(engine.read_file("uci_next.epd"), std::nullopt) << line;
    }
    // A later position from startpos replaces a FEN game.
    engine.send("position fen 8/8/8/8/8/8/8/K6k b - - moves h1g1");
    engine.send("position startpos");
    ASSERT_TRUE(engine.sync());
    EXPECT_EQ(engine.read_file("uci_next.epd"), START_SNAPSHOT);
}

// The longest legal game fits one line and the history; a longer line is refused whole, so
// the engine never searches a position the GUI did not send.
TEST(UciProtocol, LongestGamesAreReadWholeAndLongerLinesRefused) {
    std::string line      = "position startpos moves";
    const char* shuffle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    // Four plies bring the knights home again. 17702 is 4 * 4425 + 2, so the game ends after g1f3
    // g8f6 with White to move, which is the position expected below.
    const int plies       = 17702; // past the longest legal game, two plies past a shuffle
    for (int i = 0; i < plies; ++i)
        line += shuffle[i % 4];
    // The line has 23 + 17702 * 5 = 88533 characters, too many for a 16-bit length or a 64 KiB
    // buffer.
    ASSERT_GT(line.size(), 65535u);
    EngineProcess engine;
    engine.send(line);
    ASSERT_TRUE(engine.sync());
    const std::string after = "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -\n";
    EXPECT_EQ(engine.read_file("uci_next.epd"), after);
    EXPECT_EQ(engine.take_stderr(), "");
    // The search adds its own moves on top of this long game, so the history needs room beyond the
    // moves that were sent.
    engine.send("go depth 1");
    std::vector<std::string> lines = engine.read_until("bestmove");
    ASSERT_FALSE(lines.empty());
    // Calling rfind with position 0 looks only at the start of the string, so this is a prefix
    // test.
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
    // 0000 is the UCI null move; the position has legal moves, so a real one must come.
    EXPECT_NE(lines.back(), "bestmove 0000");

    std::string too_long = "position startpos moves e2e4";
    // Whole shuffles of 20 characters are added until the line is over the limit, so the moves
    // themselves are well formed and only the length is wrong.
    while (too_long.size() <= MAX_LINE_LENGTH)
        too_long += " g1f3 g8f6 f3g1 f6g8";
    engine.remove_file("uci_next.epd");
    // This writes the snapshot that must survive. Had any part of the long line been played, its
    // e2e4 would show in the file.
    engine.send("position startpos");
    engine.send(too_long);
    auto out = engine.sync();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 1u);
    EXPECT_EQ((*out)[0].rfind("info string ", 0), 0u) << (*out)[0];
    EXPECT_EQ(engine.read_file("uci_next.epd"), START_SNAPSHOT); // from the line before
}

// Lines a confused or hostile GUI might send; none may crash or hang the engine.
TEST(UciProtocol, MalformedLinesLeaveTheEngineAnswering) {
    std::string long_moves = "position startpos moves";
    // Both moves of a pair belong to the same side: after g1f3 it is Black's turn, so f3g1 cannot
    // match and nearly all of this long list has to be dropped.
    for (int i = 0; i < 3000; ++i)
        long_moves += i % 2 ? " g8f6 f6g8" : " g1f3 f3g1";
    // The NUL byte is added as a one-character std::string, because text behind a NUL inside a
    // literal would be cut off when converted from a C string.
    const std::vector<std::string> lines = {
        "position fen",
        "position fen ",
        "position fen moves",
        "position fen 8/8/8/8/8/8/8/8 w - - moves e2e4",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8/8/PPPPPPPP w KQkq - 0 1",
        "position fen pppppppppppppppppppppp/99999999/PPPPPPPPPPPPPPPPPPPPPP w KQkq z9",
        "position fen QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w",
        "position fen 4k3/8/8/8/8/8/8/4K3 w KQkq e",
        "position fen 4k3/8/8/8/8/8/8/4K3 w - h9 moves e1e2",
        "position fen K3k3/8/8/8/8/8/8/8 w kq a",
        "position fen PPPPPPPP/8/8/8/8/8/8/pppppppp w - - moves a8a9",
        "position startpos moves e",
        "position startpos moves e2",
        "position startpos moves e2e",
        "position startpos moves e2e4 e7e5\r",
        "position startpos moves a7a8q",
        "position startpos moves e2e4 \t e7e5",
        "position startpos moves \xff\xfe\x01",
        long_moves,
        "position startpos moves " + std::string(70000, 'e'),
        std::string(100000, 'x'),
        "setoption name Hash value -5",
        "go depth 1" + std::string(1, '\0') + "garbage",
        "\r",
        "",
        "   ",
    };
    // All lines go to the same engine, so damage done by one may also show up at a later one.
    EngineProcess engine;
    for (const std::string& line : lines) {
        // Only the first 60 characters go into the message, as some lines are up to 100000 long.
        ASSERT_TRUE(engine.send(line)) << line.substr(0, 60);
        // isready is answered at once while a search runs: its bestmove comes first.
        if (line.rfind("go", 0) == 0) {
            ASSERT_FALSE(engine.read_until("bestmove").empty()) << line.substr(0, 60);
        }
        auto out = engine.sync();
        ASSERT_TRUE(out) << "no answer after: " << line.substr(0, 60);
        // A refused line may be reported as info, but no other kind of output is accepted.
        for (const std::string& l : *out)
            EXPECT_TRUE(l.rfind("bestmove", 0) == 0 || l.rfind("info ", 0) == 0) << l;
    }
    // The tail of an over-long line is not a command of its own.
    engine.send(std::string(MAX_LINE_LENGTH, ' ') + "uci");
    auto out = engine.sync();
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->empty());
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(), 0);
}

// isready makes the game, its table and its worker, so that the first timed move does not
// pay for them; the searches that follow are those of a game made by its first position or
// by ucinewgame: the root ordering's generator runs on as before.
TEST(UciProtocol, IsreadyMakesTheGameWithoutChangingTheSearches) {
    // Plays the same three searches in a fresh process after the given opening lines and returns
    // what they printed, so that two runs differ only in their opening.
    auto transcript = [](const std::vector<std::string>& opening) {
        EngineProcess engine;
        for (const std::string& line : opening)
            engine.send(line);
        std::vector<std::string> kept;
        // These three fields are cut out with their numbers; whatever else the lines hold must
        // agree exactly between runs.
        const std::regex timing(" (nps|time|hashfull) \\d+");
        struct Step {
            const char* position;
            bool new_game_after;
        };
        // The second step goes on with the game of the first, while the third starts after
        // ucinewgame, so both ways of getting a game are covered.
        for (const Step& step : {Step{"startpos", false}, Step{"startpos moves e2e4 e7e5", true},
                                 Step{"startpos moves d2d4", false}}) {
            engine.send(std::string("position ") + step.position);
            engine.send("go depth 7");
            for (const std::string& line : engine.read_until("bestmove", 30000))
                if (line.rfind("info depth ", 0) == 0 || line.rfind("bestmove", 0) == 0)
                    kept.push_back(std::regex_replace(line, timing, ""));
            if (step.new_game_after) engine.send("ucinewgame");
        }
        return kept;
    };
    const std::vector<std::string> plain = transcript({});
    // Three searches give three bestmove lines, so more than three proves that depth lines were
    // kept too and that the comparisons below are not between nearly empty lists.
    ASSERT_GT(plain.size(), 3u);
    EXPECT_EQ(transcript({"isready"}), plain);
    // The second isready comes after ucinewgame and so checks the same for a game that is made
    // anew.
    EXPECT_EQ(transcript({"uci", "isready", "ucinewgame", "isready"}), plain);
}

} // namespace
