#include "search/ordering.h"

#include "engine/game_state.h"
#include "movegen/movegen.h"
#include "search/exchange.h"

namespace {
using SquareTable = int8_t[64];

// White's view, rank 8 at the top. Rooks, queens and kings have no ordering table.
// clang-format off
constexpr SquareTable pawn_order = {
    -15,  0,  0,  0,  0,  0,  0, -15,
     -5,  5,  5,  0,  0,  5,  5,  -5,
    -15,  0,  0,  0,  0,  0,  0, -15,
    -15,  0,  0,  0,  0,  0,  0, -15,
    -15,  0,  0, 20, 20,  0,  0, -15,
    -15,  0,  0,  0,  0,  0,  0, -15,
     -5,  5,  5,  0,  0,  5,  5,  -5,
    -15,  0,  0,  0,  0,  0,  0, -15,
};
constexpr SquareTable knight_order = {
      0,  2,  4,  6,  6,  4,  2,   0,
      2,  4,  6,  8,  8,  6,  4,   2,
      4,  6,  8, 10, 10,  8,  6,   4,
      4,  8, 10, 12, 12, 10,  8,   4,
      4,  8, 10, 12, 12, 10,  8,   4,
      4,  6,  8, 10, 10,  8,  6,   4,
      2,  4,  6,  6,  6,  6,  4,   2,
      0,  2,  4,  4,  4,  4,  2,   0,
};
constexpr SquareTable bishop_order = {
      0,  2,  4,  6,  6,  4,  2,   0,
      2,  6,  6,  8,  8,  6,  6,   2,
      4,  6,  8,  8,  8,  8,  6,   4,
      6,  8, 10, 12, 12, 10,  8,   6,
      6,  8, 10, 12, 12, 10,  8,   6,
      4,  6,  6,  6,  6,  6,  6,   4,
      2,  8,  6,  8,  8,  6,  8,   2,
      0,  2,  4,  6,  6,  4,  2,   0,
};
// clang-format on

struct OrderingTables {
    alignas(64) int8_t value[6][2][64];
};

// Row 0 of a literal is rank 8, so white square s reads entry s ^ 56 and black square s,
// seen from the other side of the board, reads entry s.
constexpr OrderingTables build_ordering_tables() {
    OrderingTables tables{};
    const int8_t* literal[3] = {pawn_order, knight_order, bishop_order};
    for (int piece = 0; piece < 3; ++piece)
        for (int square = 0; square < 64; ++square) {
            tables.value[piece][WHITE][square] = literal[piece][square ^ 56];
            tables.value[piece][BLACK][square] = literal[piece][square];
        }
    return tables;
}
constexpr OrderingTables ordering_tables = build_ordering_tables();

bool equals(Move a, Move b) { return a.word0 == b.word0 && a.word1 == b.word1; }

int table_index(Move move, int colour) {
    return (move_from(move) * 64 + move_to(move)) * 2 + colour;
}

// Ranks counted from the mover's own side; 0 to 29.
int rank_score(int colour, int from, int to) {
    int from_rank = square_rank(from), to_rank = square_rank(to);
    if (colour) from_rank = 7 - from_rank, to_rank = 7 - to_rank;
    return (16 * from_rank + to_rank) / 4;
}

// Rules 8a to 8g: moves that are neither tactical nor hash, mate or ply killers.
int32_t quiet_score(const GameState* state, int ply, Move move, Move last, Move earlier,
                    int32_t base) {
    const int colour      = move_colour(move);
    const int piece       = type_to_index[move_piece(move)];
    const int to          = move_to(move);
    const int32_t history = state->order_bias[colour][piece][to];
    if (history < 75) base += 4 * (history - 100);
    if (!move_is_null(last) && equals(move, state->countermove[table_index(last, colour)]))
        return base + 1000;
    if (!move_is_null(earlier) && equals(move, state->followup[table_index(earlier, colour)]))
        return base + 1080;
    if (equals(move, state->threat_move[ply - 1])) base += 200;
    if (ply >= 4 && equals(move, state->killer1[ply - 3])) return base + 1080;
    if (ply >= 4 && equals(move, state->killer2[ply - 3])) return base + 1070;
    if (move_is_castle(move)) return base + 500;
    return rank_score(colour, move_from(move), to);
}

int32_t move_score(const GameState* state, int ply, Move hash_move, Move last, Move earlier,
                   Move move) {
    const int colour = move_colour(move);
    const int piece  = type_to_index[move_piece(move)];
    const int from = move_from(move), to = move_to(move);
    const int8_t(&order)[64] = ordering_tables.value[piece][colour];
    const int8_t(&root)[64]  = state->root_eval_tables[piece][colour];
    const int32_t base       = order[to] - order[from] + root[to] - root[from];

    if (equals(move, hash_move)) return base + 100000;
    if (equals(move, state->mate_killer[ply - 1])) return base + 99900;
    if (!move_is_null(last) && move_is_promotion(last) && move_to(last) == to) return base + 2100;
    if (move_is_promotion(move)) return base + 1150 + type_value(move_promotion(move) & 0x3F);
    if (move_is_capture(move)) {
        const int exchange = static_exchange(state->current_board, move);
        return exchange >= 0 ? base + 1100 + exchange : base + exchange;
    }
    if (equals(move, state->killer1[ply - 1])) return base + 1100;
    if (equals(move, state->killer2[ply - 1])) return base + 1090;
    return quiet_score(state, ply, move, last, earlier, base);
}
} // namespace

const int8_t (&ordering_pst)[6][2][64] = ordering_tables.value;

void score_moves(GameState* state, int ply, Move hash_move, Move last, Move earlier,
                 const MoveList* list, int32_t* scores, int32_t* indices) {
    for (int i = 0; i < list->count; ++i) {
        scores[i]  = move_score(state, ply, hash_move, last, earlier, list->moves[i]);
        indices[i] = i;
    }
}

const int32_t* sort_scores = nullptr;

int compare_sort_scores(int32_t a, int32_t b) { return sort_scores[b] - sort_scores[a]; }

// Insertion sort: stable, allocation-free and quick on lists of a few dozen moves.
void sort_move_indices(const int32_t* scores, int32_t* indices, int count) {
    sort_scores = scores;
    for (int i = 1; i < count; ++i) {
        const int32_t moving = indices[i];
        const int32_t score  = scores[moving];
        int j                = i;
        for (; j > 0 && scores[indices[j - 1]] < score; --j)
            indices[j] = indices[j - 1];
        indices[j] = moving;
    }
}
