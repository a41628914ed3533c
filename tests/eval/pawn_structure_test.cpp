#include <gtest/gtest.h>

#include "eval/caches.h"
#include "eval/pawn_structure.h"
#include "pawn_fixture.h"
#include "support/xorshift.h"

namespace {

struct ScoreCase {
    const char* pieces;
    int score, passed_mg, passed_eg;
};

// Kings are left out: the structure reads nothing but the pawns.
const ScoreCase score_cases[] = {
    {"Pb5", 9, 23, 40},  // +2 rank, +7 far half on a file without black pawns
    {"Pe7", 71, 27, 70}, // +64 rank, +7 far half; 70 rather than 60 on the seventh
    {"pe2", -71, -27, -70},
    // d5 is backward (-7) and loses its far-half bonus; c6 keeps it and is defended.
    {"Pd5 Pc6", 20 + 2 + 8 + 1 + 7 - 7, 23 + 25, 40 + 50},
    // c2 is backward (-7) and defends b3; b7 is isolated and not passed.
    {"Pb3 Pc2 pb7", (5 + 1 - 7) - (5 - 12), 0, 0},
    // d2 is backward, not isolated: c7 counts however far ahead. h7 is an isolated
    // passer (no -12), e7 an isolated non-passer; Black has two islands.
    {"Pd2 Pc7 pe7 ph7", (64 + 7 - 7) - (5 - 15 - 5 - 12), 27 - 17, 70 - 10},
    // Doubled pawns both pass and both score.
    {"Pd3 Pd4", 20 + 1, 19 + 21, 20 + 30},
    {"Pc3 Pd3", 5, 19 + 19, 40},
    // c3 beside d4 (+5) defends it (+1) but is backward itself (-7).
    {"Pc3 Pd4", 5 + 20 + 1 + 1 - 7, 19 + 21, 20 + 30},
    // Four islands; isolated passers are not penalised.
    {"Pa2 Pc2 Pe2 Pg2", 5 * 3 - 15 - 5 * 3, 4 * 17, 4 * 10},
};

TEST(PawnStructureTest, ScoresByTable) {
    for (const ScoreCase& c : score_cases) {
        Board board              = board_from(c.pieces);
        const PawnRecord* record = pawn_structure(nullptr, &board);
        EXPECT_EQ(record->score, c.score) << c.pieces;
        EXPECT_EQ(record->passed_mg, c.passed_mg) << c.pieces;
        EXPECT_EQ(record->passed_eg, c.passed_eg) << c.pieces;
    }
}

TEST(PawnStructureTest, StartPositionIsNeutralAndEmpty) {
    Board board;
    setup_start_position(&board);
    const PawnRecord* r = pawn_structure(nullptr, &board);
    EXPECT_EQ(r->key, board.pawn_key);
    EXPECT_EQ(r->score, 0);
    EXPECT_EQ(r->passed_mg, 0);
    EXPECT_EQ(r->passed_eg, 0);
    EXPECT_EQ(r->open_files | r->black_only_files | r->white_only_files, 0);
    Bitboard sets[] = {
        r->doubled,        r->weak,           r->connected_passed, r->passed,
        r->white_outposts, r->black_outposts, r->black_weak_stops, r->white_weak_stops};
    for (Bitboard set : sets)
        EXPECT_EQ(set, 0u);
}

struct SetCase {
    const char* pieces;
    Bitboard PawnRecord::*field;
    const char* expected;
};

const SetCase set_cases[] = {
    // The e-pawn can come up beside d4; once blocked on e3 it cannot.
    {"Pd4 Pe2", &PawnRecord::weak, "e2"},
    {"Pd4 Pe2 pe3", &PawnRecord::weak, "d4 e2 e3"},
    {"Pd3 Pd4 Pd6 pd7", &PawnRecord::doubled, "d4 d6"},
    {"pd5 pd6 pd7", &PawnRecord::doubled, "d6 d5"},
    {"Pd3 Pd4 pe6", &PawnRecord::passed, ""},
    // c6 stops d5 from the side; e5 beside it does not stop it, nor it e5.
    {"Pd5 pe5 pc6 ph3", &PawnRecord::passed, "e5 h3"},
    {"Pd5 pe5", &PawnRecord::passed, "d5 e5"},
    {"Pb6 Pc6", &PawnRecord::connected_passed, "b6 c6"},
    {"Pb2 Pc7 pg3 ph6", &PawnRecord::connected_passed, "b2 c7 g3 h6"},
    {"Pb6 Pd6", &PawnRecord::connected_passed, ""},
    {"Pb6 Pc6 pc7", &PawnRecord::connected_passed, ""},
    {"Pe4", &PawnRecord::white_outposts, "d5 f5"},
    {"Pe4 pc7", &PawnRecord::white_outposts, "f5"},
    // A weak black d7 leaves a stop on d6 that the e-pawn can reach; likewise for Black
    // the stop e3 in front of the weak white e2.
    {"Pe2 pd7", &PawnRecord::black_weak_stops, "d6"},
    {"Pe2 pd7", &PawnRecord::white_weak_stops, "e3"},
    {"Pe2 pd7", &PawnRecord::white_outposts, "d3 f3 d6"},
    {"Pe2 pd7", &PawnRecord::black_outposts, "c6 e6 e3"},
    // Weak pawns further up the board leave no stop.
    {"Pe4 pd5", &PawnRecord::white_weak_stops, ""},
    {"Pe4 pd5", &PawnRecord::black_weak_stops, ""},
};

TEST(PawnStructureTest, SetsByTable) {
    for (const SetCase& c : set_cases) {
        Board board              = board_from(c.pieces);
        const PawnRecord* record = pawn_structure(nullptr, &board);
        EXPECT_EQ(record->*c.field, squares(c.expected)) << c.pieces << " -> " << c.expected;
    }
}

TEST(PawnStructureTest, FileMasks) {
    Board board         = board_from("Pa2 pb7 Pc2 pc7 Pd4 Pd5");
    const PawnRecord* r = pawn_structure(nullptr, &board);
    EXPECT_EQ(r->open_files, 0xF0);
    EXPECT_EQ(r->black_only_files, 0x02);
    EXPECT_EQ(r->white_only_files, 0x09);
    Board empty = board_from("Ke1 ke8");
    EXPECT_EQ(pawn_structure(nullptr, &empty)->open_files, 0xFF);
}

TEST(PawnStructureTest, CacheReusesAndReplacesSlots) {
    PawnCache* cache = pawn_cache_create(32768);
    // The pawnless board has key 0: a fresh cache must still build it, not return zeros.
    Board pawnless           = board_from("Ke1 Ra1 ke8");
    const PawnRecord* record = pawn_structure(cache, &pawnless);
    EXPECT_EQ(record->open_files, 0xFF);

    Board board = board_from("Pb5 ke8");
    record      = pawn_structure(cache, &board);
    EXPECT_EQ(record, &cache->entries[board.pawn_key & 32767]);
    EXPECT_EQ(record->score, 9);
    // Same pawns, other pieces: the very slot, not rebuilt.
    cache->entries[board.pawn_key & 32767].score = 1234;
    Board same_pawns                             = board_from("Pb5 Qd1 ke8");
    EXPECT_EQ(pawn_structure(cache, &same_pawns)->score, 1234);
    // A different key in the same slot rebuilds it.
    cache->entries[board.pawn_key & 32767].key ^= 1ull << 40;
    EXPECT_EQ(pawn_structure(cache, &board)->score, 9);
    pawn_cache_destroy(cache);
}

Bitboard flip(Bitboard b) { return __builtin_bswap64(b); }

// Black's rules are White's seen in a mirror: a flipped board with colours swapped must
// give the negated scores and the flipped sets, with the colour-specific sets exchanged.
TEST(PawnStructureTest, ColourMirrorNegatesEverything) {
    XorShift64 random{0x9E3779B97F4A7C15ull};
    auto next = [&random] { return random.next(); };
    for (int trial = 0; trial < 2000; ++trial) {
        Bitboard ranks_2_to_7 = 0x00FFFFFFFFFFFF00ull;
        Bitboard white        = next() & next() & ranks_2_to_7;
        Bitboard black        = next() & next() & ranks_2_to_7 & ~white;
        Board board, mirror;
        clear_board(&board);
        clear_board(&mirror);
        board.piece_bb[PAWN_INDEX]  = white | black;
        board.colour_bb[WHITE]      = white;
        board.colour_bb[BLACK]      = black;
        board.pawn_key              = board_compute_pawn_key(&board);
        mirror.piece_bb[PAWN_INDEX] = flip(white | black);
        mirror.colour_bb[WHITE]     = flip(black);
        mirror.colour_bb[BLACK]     = flip(white);
        mirror.pawn_key             = board_compute_pawn_key(&mirror);

        PawnRecord a = *pawn_structure(nullptr, &board);
        PawnRecord b = *pawn_structure(nullptr, &mirror);
        SCOPED_TRACE(testing::Message() << std::hex << white << " " << black);
        EXPECT_EQ(a.score, -b.score);
        EXPECT_EQ(a.passed_mg, -b.passed_mg);
        EXPECT_EQ(a.passed_eg, -b.passed_eg);
        EXPECT_EQ(a.open_files, b.open_files);
        EXPECT_EQ(a.white_only_files, b.black_only_files);
        EXPECT_EQ(a.black_only_files, b.white_only_files);
        EXPECT_EQ(a.doubled, flip(b.doubled));
        EXPECT_EQ(a.weak, flip(b.weak));
        EXPECT_EQ(a.passed, flip(b.passed));
        EXPECT_EQ(a.connected_passed, flip(b.connected_passed));
        EXPECT_EQ(a.white_outposts, flip(b.black_outposts));
        EXPECT_EQ(a.black_outposts, flip(b.white_outposts));
        EXPECT_EQ(a.white_weak_stops, flip(b.black_weak_stops));
        EXPECT_EQ(a.black_weak_stops, flip(b.white_weak_stops));
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
