#include <gtest/gtest.h>

#include "board/san_read.h"
#include "movegen/legality.h"
#include "support/test_game.h"

namespace {

// A position with every kind of text: a b-pawn capture beside a bishop capture on c3,
// promotions with and without capture, an en-passant capture, both castles of white.
constexpr const char* FEN = "r3k3/1P1p3P/5n2/B2PpN2/8/2p3N1/1P6/R3K2R w KQq e6 0 1";

struct SanCase {
    const char* text;
    const char* uci; // the move read, or the error's first word
};

const SanCase CASES[] = {
    {"Nd4", "f5d4"},     // a piece letter
    {"bxc3", "b2c3"},    // a lower-case b is the b-pawn
    {"Bxc3", "a5c3"},    // and an upper-case B the bishop
    {"bc3", "b2c3"},     // a capture without its x
    {"Bb4", "a5b4"},     //
    {"b3", "b2b3"},      // a pawn push
    {"b4", "b2b4"},      // a double step
    {"d6", "d5d6"},      //
    {"dxe6", "d5e6"},    // en passant
    {"b2b3", "b2b3"},    // a pawn with its full square
    {"bxa8=Q", "b7a8q"}, // a capturing promotion with "="
    {"bxa8N", "b7a8n"},  // and one without, under-promoting
    {"b8=R+", "b7b8r"},  // a promotion giving check, with its mark
    {"h8Q#", "h7h8q"},   // a mark for mate
    {"h8=B", "h7h8b"},   //
    {"b8", "no"},        // a promotion without its piece is no move
    {"d6=Q", "no"},      // nor a promotion short of the last rank
    {"O-O", "e1g1"},     // castles
    {"0-0-0", "e1c1"},   // with zeros
    {"O-O!?", "e1g1"},   // with marks
    {"Rd1", "a1d1"},     // a rook move
    {"Rf1+", "h1f1"},    //
    {"Kf1", "e1f1"},     // a king move
    {"Kg1", "no"},       // castles are written as castles
    {"Kd2", "no"},       // a move into check
    {"Nh5", "g3h5"},     //
    {"Ngh5", "g3h5"},    // more disambiguation than needed
    {"N3h5", "g3h5"},    // by rank
    {"Ng3h5", "g3h5"},   // a full square
    {"Nfh5", "no"},      // the knight on the f-file does not reach h5
    {"Nxe3", "no"},      // x where nothing is taken
    {"Qd4", "no"},       // no queen
    {"Nc4", "no"},       // no knight reaches c4
    {"", "not"},         // empty
    {"Nf", "not"},       // no target square
    {"Ni3", "not"},      // no such square
    {"Pb3", "not"},      // pawns have no letter
    {"dxe6e", "not"},    // garbage after the square
    {"O-O-O-O", "not"},  // no such castle
};

std::string read_text(TestGame& game, const char* text) {
    MoveList legal;
    generate_legal(&legal, game.state);
    const SanRead read = san_read(&legal, text);
    if (read.error) return std::string(read.error).substr(0, std::string(read.error).find(' '));
    char uci[6];
    return move_uci(read.move, uci);
}

TEST(SanRead, EveryKindOfTextAndEachError) {
    TestGame game(FEN);
    for (const SanCase& c : CASES)
        EXPECT_EQ(read_text(game, c.text), c.uci) << c.text;
}

// Three knights that reach d7: the file, the rank or the square tells them apart, and a
// text that does not is ambiguous rather than guessed.
TEST(SanRead, DisambiguationTellsTwinPiecesApart) {
    TestGame game("rnbqkb1r/ppp1pppp/1n3n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    const SanCase cases[] = {
        {"Nfd7", "f6d7"},      {"N8d7", "b8d7"},     {"Nb6d7", "b6d7"}, {"Nbd7", "ambiguous"},
        {"N6d7", "ambiguous"}, {"Nd7", "ambiguous"}, {"Nbd5", "b6d5"},  {"Nd5", "ambiguous"},
        {"Nc4", "b6c4"},       {"Nxd7", "no"},
    };
    for (const SanCase& c : cases)
        EXPECT_EQ(read_text(game, c.text), c.uci) << c.text;
}

// Black's castles and black's promotion, and the castles the right no longer allows.
TEST(SanRead, BlackCastlesAndPromotes) {
    TestGame game("r3k2r/8/8/8/8/8/p7/4K3 b kq - 0 1");
    EXPECT_EQ(read_text(game, "O-O"), "e8g8");
    EXPECT_EQ(read_text(game, "O-O-O"), "e8c8");
    EXPECT_EQ(read_text(game, "a1=Q+"), "a2a1q");
    TestGame no_right("r3k2r/8/8/8/8/8/8/4K3 b q - 0 1");
    EXPECT_EQ(read_text(no_right, "O-O"), "no");
}

} // namespace
