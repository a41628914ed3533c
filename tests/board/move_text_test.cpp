/*
 * Checks how moves are written and looked up, using moves packed by hand instead of generated
 * ones, so no board is needed. The helpers text, san and uci wrap the three writers and return
 * strings, which lets the tables compare them directly. Further tests cover the choice of buffer,
 * the letters or digits that tell two like pieces apart, and the search of a list by squares.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/move.h"
#include "movegen/movegen.h"

namespace {

// Packs the first word a byte each: piece, from, to and the victim's square. The victim defaults
// to the target and differs only for en passant: e5xd6 is 36 to 43 with the victim on 35. The
// default is -1 because 0 is a real square, a1.
Move make(int piece, int from, int to, uint32_t word1 = 0, int victim = -1) {
    if (victim < 0) victim = to;
    uint32_t w0 = piece | from << 8 | to << 16 | uint32_t(victim) << 24;
    return {w0, word1};
}
constexpr uint32_t X = CAPTURE_FLAG;

std::string text(Move m) { return move_text(m.word0, m.word1, nullptr); }
std::string san(Move m, const MoveList* list = nullptr) {
    char buffer[16];
    return move_san(m.word0, m.word1, list, buffer);
}
std::string uci(Move m) {
    // Room for the longest form, a promotion such as b7a8n, and its terminating zero.
    char buffer[6];
    return move_uci(m, buffer);
}

struct TextCase {
    Move move;
    const char* long_text;
    const char* short_text;
    const char* uci_text;
};

TEST(MoveText, LongShortAndCoordinateForms) {
    const TextCase cases[] = {
        {NULL_MOVE, "...", "...", "0000"},
        {make(PAWN, 12, 28), "e2-e4", "e4", "e2e4"},
        {make(KNIGHT, 6, 21), "Ng1-f3", "Nf3", "g1f3"},
        {make(BISHOP, 26, 53, X), "Bc4xf7", "Bxf7", "c4f7"},
        {make(PAWN, 36, 43, X, 35), "e5xd6ep", "exd6ep", "e5d6"},
        {make(PAWN, 27, 36, X), "d4xe5", "dxe5", "d4e5"},
        {make(PAWN, 49, 56, X | KNIGHT), "b7xa8N", "bxa8N", "b7a8n"},
        {make(PAWN, 49, 57, QUEEN), "b7-b8Q", "b8Q", "b7b8q"},
        // Black promotions print upper-case letters in the algebraic forms too.
        {make(PAWN | BLACK_BIT, 8, 0, QUEEN | BLACK_BIT), "a2-a1Q", "a1Q", "a2a1q"},
        {make(PAWN | BLACK_BIT, 9, 0, X | ROOK | BLACK_BIT), "b2xa1R", "bxa1R", "b2a1r"},
        {make(KING, 4, 6, 0xA000), "O-O", "O-O", "e1g1"},
        {make(KING | BLACK_BIT, 60, 58, 0x0900), "O-O-O", "O-O-O", "e8c8"},
        {make(KING | BLACK_BIT, 60, 52), "Ke8-e7", "Ke7", "e8e7"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(text(c.move), c.long_text);
        EXPECT_EQ(san(c.move), c.short_text);
        EXPECT_EQ(uci(c.move), c.uci_text);
    }
}

TEST(MoveText, CallerBufferAndSharedBuffer) {
    char buffer[16];
    Move m = make(ROOK, 0, 56);
    // Compares addresses, not text: the caller's own buffer must come back.
    EXPECT_EQ(move_text(m.word0, m.word1, buffer), buffer);
    EXPECT_STREQ(buffer, "Ra1-a8");
    const char* shared = move_text(m.word0, m.word1, nullptr);
    EXPECT_STREQ(shared, "Ra1-a8");
}

TEST(MoveText, ShortFormDisambiguates) {
    MoveList list{};
    // Knights on b1 and f1 are told apart by file; the rooks on a1 and a8 share a file, so the
    // rank is used.
    Move nbd2 = make(KNIGHT, 1, 11), nfd2 = make(KNIGHT, 5, 11);
    Move r1a4 = make(ROOK, 0, 24), r8a4 = make(ROOK, 56, 24);
    // A black knight reaching the same square and moves elsewhere do not count.
    Move other = make(KNIGHT | BLACK_BIT, 26, 11), elsewhere = make(KNIGHT, 1, 16);
    for (Move m : {nbd2, nfd2, r1a4, r8a4, other, elsewhere})
        list.moves[list.count++] = m;
    EXPECT_EQ(san(nbd2, &list), "Nbd2");
    EXPECT_EQ(san(nfd2, &list), "Nfd2");
    EXPECT_EQ(san(r1a4, &list), "R1a4");
    EXPECT_EQ(san(r8a4, &list), "R8a4");
    EXPECT_EQ(san(elsewhere, &list), "Na3");
    // Without a list no rival is known, and the plain form results.
    EXPECT_EQ(san(nbd2), "Nd2");
    EXPECT_EQ(san(r8a4), "Ra4");
}

TEST(MoveText, FindMoveReturnsFirstMatch) {
    MoveList list{};
    list.moves[list.count++] = make(PAWN, 12, 20);
    for (int promo : {QUEEN, ROOK, BISHOP, KNIGHT})
        list.moves[list.count++] = make(PAWN, 48, 56, promo);
    // The four promotions share their squares, and the first of them, the queen's at index 1, is
    // returned.
    EXPECT_EQ(find_move(&list, 48, 56), 1);
    EXPECT_EQ(find_move(&list, 12, 20), 0);
    // Index 0 is a valid hit, so only -1 can mean not found.
    EXPECT_EQ(find_move(&list, 12, 28), -1);
    EXPECT_EQ(find_move(nullptr, 12, 20), -1);
    list.count = 0;
    EXPECT_EQ(find_move(&list, 12, 20), -1);
    // A negative count is treated like an empty list.
    list.count = -3;
    EXPECT_EQ(find_move(&list, 12, 20), -1);
}

} // namespace
