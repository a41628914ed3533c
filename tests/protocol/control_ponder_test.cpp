#include <gtest/gtest.h>

#include <string>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int PROMPT_MS     = 2000;
const char* const CLOCKS    = "wtime 4000 btime 4000 winc 50 binc 50";

// The GUI's side of pondering: the engine's move with its expected reply, then the position
// with both appended and "go ponder" on the clock of the move to come.
struct PonderGame {
    EngineProcess engine;
    std::string moves; // the game so far, as the GUI sends it

    Bestmove play(const std::string& go) {
        engine.send("position startpos moves" + moves);
        engine.send(go);
        std::vector<std::string> lines = engine.read_until("bestmove", 20000);
        if (lines.empty()) return {"no bestmove", ""};
        Bestmove b = parse_bestmove(lines.back());
        EXPECT_TRUE(legal_moves(START_FEN, moves).count(b.best)) << moves << ": " << lines.back();
        return b;
    }
    // Plays the engine's move and starts pondering on the reply it expects.
    void ponder_after(const Bestmove& b) {
        ASSERT_FALSE(b.ponder.empty()) << "no ponder move after " << b.best;
        EXPECT_TRUE(legal_moves(START_FEN, moves + " " + b.best).count(b.ponder)) << b.ponder;
        moves += " " + b.best + " " + b.ponder;
        engine.send("position startpos moves" + moves);
        engine.send(std::string("go ponder ") + CLOCKS);
        // Pondering prints no bestmove of its own, however long it runs.
        std::vector<std::string> pondering = lines_for(engine, 500);
        EXPECT_FALSE(any_starts_with(pondering, "bestmove")) << "bestmove while pondering";
        EXPECT_TRUE(any_starts_with(pondering, "info depth")) << "not searching while pondering";
    }
};

TEST(ControlPonder, PonderhitFinishesOnTheClockOfTheGoPonderLine) {
    PonderGame game;
    game.engine.send("ucinewgame");
    Bestmove first = game.play(std::string("go ") + CLOCKS);
    game.ponder_after(first);
    auto hit = SteadyClock::now();
    game.engine.send("ponderhit");
    // About 4000 / 17 ms of budget from the ponderhit on; far less than the remaining clock.
    std::vector<std::string> lines = game.engine.read_until("bestmove", 4000);
    ASSERT_FALSE(lines.empty()) << "no bestmove after ponderhit";
    EXPECT_LT(ms_since(hit), 4000);
    Bestmove b = parse_bestmove(lines.back());
    // Searched the position as the GUI gave it, the expected reply already on the board.
    EXPECT_TRUE(legal_moves(START_FEN, game.moves).count(b.best)) << game.moves << ": " << b.best;
    if (!b.ponder.empty()) {
        EXPECT_TRUE(legal_moves(START_FEN, game.moves + " " + b.best).count(b.ponder));
    }
    // And the game goes on as usual from there.
    game.ponder_after(b);
    game.engine.send("ponderhit");
    lines = game.engine.read_until("bestmove", 4000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(legal_moves(START_FEN, game.moves).count(parse_bestmove(lines.back()).best));
}

TEST(ControlPonder, StopEndsPonderingPromptlyThenTheRealMoveIsSearched) {
    PonderGame game;
    Bestmove first = game.play(std::string("go ") + CLOCKS);
    game.ponder_after(first);
    auto stop = SteadyClock::now();
    game.engine.send("stop");
    std::vector<std::string> lines = game.engine.read_until("bestmove", PROMPT_MS);
    ASSERT_FALSE(lines.empty()) << "no bestmove after stop while pondering";
    EXPECT_LE(ms_since(stop), PROMPT_MS);
    EXPECT_TRUE(legal_moves(START_FEN, game.moves).count(parse_bestmove(lines.back()).best));
    // The opponent played something else: the GUI sends the real game and a normal go.
    game.moves                    = " " + first.best;
    std::set<std::string> replies = legal_moves(START_FEN, game.moves);
    replies.erase(first.ponder);
    game.moves += " " + *replies.begin();
    game.play(std::string("go ") + CLOCKS);
    auto after = game.engine.sync();
    ASSERT_TRUE(after);
    EXPECT_FALSE(any_starts_with(*after, "bestmove")); // one bestmove per go, no more
}

} // namespace
