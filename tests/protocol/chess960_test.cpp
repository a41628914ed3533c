// Chess960 through the protocol: castles read and written as the king taking its own rook
// while UCI_Chess960 is on, as the king's two squares while it is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

// King b1 (b8) with rooks on a and h: each castle's two texts differ, and both wings are open.
const char* const OPEN_WINGS = "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1";
// The queen-side castle (rook a1 to d1) is the only mate in one.
const char* const CASTLE_MATES = "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1";

void set_chess960(EngineProcess& engine, bool on) {
    engine.send(std::string("setoption name UCI_Chess960 value ") + (on ? "true" : "false"));
}

// The move list is played as far as each mode's own form goes; the snapshot file shows how
// far, with the real rights (X-FEN) in Chess960 and KQkq in standard chess.
TEST(Chess960, CastlesOnBothWingsForBothSidesInEachModesForm) {
    struct Case {
        bool chess960;
        const char* moves;
        const char* snapshot;
    };
    const Case cases[] = {
        {true, "b1h1", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq -\n"},
        {true, "b1h1 b8a8", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - -\n"},
        {true, "b1a1 b8h8", "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - -\n"},
        {true, "a2a3 b8h8 b1a1", "r4rk1/pppppppp/8/8/8/P7/1PPPPPPP/2KR3R b - -\n"},
        // The other mode's form ends the list like any unmatched move.
        {true, "b1g1 b8a8", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq -\n"},
        // Standard chess names a castle by the king's squares; where that is also a king
        // step (b1c1, b8c8), the text is the step.
        {false, "b1g1 b8c8", "r1k4r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w KQkq -\n"},
        {false, "b1c1 b8g8", "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R1K4R w KQkq -\n"},
        {false, "b1h1 b8c8", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq -\n"},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        set_chess960(engine, c.chess960);
        engine.send(std::string("position fen ") + OPEN_WINGS + " moves " + c.moves);
        ASSERT_TRUE(engine.sync());
        EXPECT_EQ(engine.read_file("uci_next.epd"), c.snapshot) << c.moves;
    }
}

// bestmove, pv and searchmoves name the castle in the mode's form; switching the mode
// between searches switches the form.
TEST(Chess960, CastleIsWrittenAndReadInTheModesForm) {
    struct Case {
        bool chess960;
        const char* castle;
    };
    EngineProcess engine;
    for (const Case& c : {Case{true, "b1a1"}, Case{false, "b1c1"}, Case{true, "b1a1"}}) {
        set_chess960(engine, c.chess960);
        engine.send(std::string("position fen ") + CASTLE_MATES);
        engine.send("go depth 4");
        std::vector<std::string> lines = engine.read_until("bestmove");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), std::string("bestmove ") + c.castle);
        const std::vector<std::string> pv = pv_of(lines[lines.size() - 2]);
        ASSERT_FALSE(pv.empty());
        EXPECT_EQ(pv[0], c.castle);
        EXPECT_NE(lines[lines.size() - 2].find("score mate 1"), std::string::npos);

        // searchmoves takes the castle in the same form, and the reply the engine expects
        // is the mirrored castle, written alike.
        engine.send(std::string("position fen ") + OPEN_WINGS);
        engine.send(std::string("go depth 3 searchmoves ") + (c.chess960 ? "b1h1" : "b1g1"));
        EXPECT_EQ(engine.read_until("bestmove").back(),
                  c.chess960 ? "bestmove b1h1 ponder b8h8" : "bestmove b1g1 ponder b8g8");
    }
}

} // namespace
