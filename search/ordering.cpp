#include "search/ordering.h"

#include <algorithm>

#include "eval/square_tables.h"
#include "movegen/movegen.h"
#include "search/exchange.h"
#include "search/worker.h"

namespace {
using SquareTable = int8_t[64];

// White's view, rank 8 at the top; bishops order by the evaluation's bishop_square_base.
// Rooks, queens and kings have no ordering table.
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
// clang-format on

struct OrderingTables {
    alignas(64) int8_t value[6][2][64];
};

// Row 0 of a literal is rank 8, so white square s reads entry s ^ 56 and black square s,
// seen from the other side of the board, reads entry s.
constexpr OrderingTables build_ordering_tables() {
    OrderingTables tables{};
    const int8_t* literal[3] = {pawn_order, knight_order, bishop_square_base};
    for (int piece = 0; piece < 3; ++piece)
        for (int square = 0; square < 64; ++square) {
            tables.value[piece][WHITE][square] = literal[piece][square ^ 56];
            tables.value[piece][BLACK][square] = literal[piece][square];
        }
    return tables;
}
constexpr OrderingTables ordering_tables = build_ordering_tables();

// A Move as one number, so each comparison with a table move is a single test.
inline uint64_t packed(Move m) { return uint64_t(m.word1) << 32 | m.word0; }

// Ranks counted from the mover's own side; 0 to 29.
int rank_score(Colour colour, int from, int to) {
    int from_rank = square_rank(from), to_rank = square_rank(to);
    if (colour) from_rank = 7 - from_rank, to_rank = 7 - to_rank;
    return (16 * from_rank + to_rank) / 4;
}

} // namespace

NodeOrdering node_ordering(const SearchWorker* worker, int ply, Move hash_move, Move last,
                           Move earlier, Colour colour) {
    NodeOrdering node{};
    node.hash    = packed(hash_move);
    node.mate    = packed(worker->mate_killer[ply - 1]);
    node.killer1 = packed(worker->killer1[ply - 1]);
    node.killer2 = packed(worker->killer2[ply - 1]);
    node.threat  = packed(worker->threat_move[ply - 1]);
    Move counter = NULL_MOVE, followup = NULL_MOVE, killer1_up = NULL_MOVE, killer2_up = NULL_MOVE;
    if (!move_is_null(last)) counter = worker->countermove[reply_slot(last, colour)];
    if (!move_is_null(earlier)) followup = worker->followup[reply_slot(earlier, colour)];
    if (ply >= 4) {
        killer1_up = worker->killer1[ply - 3];
        killer2_up = worker->killer2[ply - 3];
    }
    node.counter          = packed(counter);
    node.followup         = packed(followup);
    node.killer1_up       = packed(killer1_up);
    node.killer2_up       = packed(killer2_up);
    node.promotion_square = !move_is_null(last) && move_is_promotion(last) ? move_to(last) : -1;
    node.special_targets  = node.promotion_square >= 0 ? 1ull << node.promotion_square : 0;
    for (uint64_t m : {node.hash, node.mate, node.killer1, node.killer2, node.counter,
                       node.followup, node.killer1_up, node.killer2_up})
        node.special_targets |= 1ull << ((m >> 16) & 63);
    // A slot holding no move reads some entry; its value is never used.
    node.counter_history    = history_value(worker, colour, counter);
    node.followup_history   = history_value(worker, colour, followup);
    node.killer1_up_history = history_value(worker, colour, killer1_up);
    node.killer2_up_history = history_value(worker, colour, killer2_up);
    const int back_rank     = colour == WHITE ? 0 : 56;
    for (int wing = 0; wing < 2; ++wing)
        node.castle_history[wing] =
            worker->order_bias[colour][KING_INDEX][back_rank + (wing == 0 ? 6 : 2)];
    return node;
}

namespace {

int32_t base_score(const SearchWorker* worker, Move move) {
    const Colour colour = move_colour(move);
    const int piece     = type_to_index[move_piece(move)];
    const int from = move_from(move), to = move_to(move);
    const int8_t(&order)[64] = ordering_tables.value[piece][colour];
    const int8_t(&root)[64]  = worker->eval.root_eval_tables[piece][colour];
    return order[to] - order[from] + root[to] - root[from];
}

// The history the node took for a move that scores by it: one of its four compared moves
// or a castling.
int32_t taken_history(const NodeOrdering& node, uint64_t m, Move move) {
    if (m == node.counter) return node.counter_history;
    if (m == node.followup) return node.followup_history;
    if (m == node.killer1_up) return node.killer1_up_history;
    if (m == node.killer2_up) return node.killer2_up_history;
    return node.castle_history[(move_to(move) & 7) == 6 ? 0 : 1];
}

// Rules 8a to 8g: moves that are neither tactical nor hash, mate or ply killers.
int32_t quiet_score(const SearchWorker* worker, const NodeOrdering& node, Move move) {
    const uint64_t m    = packed(move);
    const bool castle   = move_is_castle(move);
    const Colour colour = move_colour(move);
    // Most quiet moves match nothing: their ranks alone decide.
    if (m != node.counter && m != node.followup && m != node.killer1_up && m != node.killer2_up &&
        !castle)
        return rank_score(colour, move_from(move), move_to(move));
    int32_t base          = base_score(worker, move);
    const int32_t history = taken_history(node, m, move);
    if (history < 75) base += 4 * (history - 100);
    if (m == node.counter) return base + 1000;
    if (m == node.followup) return base + 1080;
    if (m == node.threat) base += 200;
    if (m == node.killer1_up) return base + 1080;
    if (m == node.killer2_up) return base + 1070;
    return base + 500; // castling
}

int32_t move_score(const SearchWorker* worker, const NodeOrdering& node, Move move) {
    // Most moves are plain (no capture, promotion or castling) and reach a square none of the
    // compared moves reaches: their ranks alone decide, as in quiet_score.
    if (move_is_plain(move) && !((node.special_targets >> move_to(move)) & 1))
        return rank_score(move_colour(move), move_from(move), move_to(move));
    const uint64_t m = packed(move);
    if (m == node.hash) return base_score(worker, move) + 100000;
    if (m == node.mate) return base_score(worker, move) + 99900;
    if (move_to(move) == node.promotion_square) return base_score(worker, move) + 2100;
    if (move_is_promotion(move))
        return base_score(worker, move) + 1150 + type_value(move_promotion(move) & 0x3F);
    if (move_is_capture(move)) {
        const int exchange = static_exchange(worker->game.current_board, move);
        const int32_t base = base_score(worker, move);
        return exchange >= 0 ? base + 1100 + exchange : base + exchange;
    }
    if (m == node.killer1) return base_score(worker, move) + 1100;
    if (m == node.killer2) return base_score(worker, move) + 1090;
    return quiet_score(worker, node, move);
}
} // namespace

const int8_t (&ordering_pst)[6][2][64] = ordering_tables.value;

void score_node_moves(const SearchWorker* worker, const NodeOrdering& node, const MoveList* list,
                      int32_t* scores, int32_t* indices) {
    for (int i = 0; i < list->count; ++i) {
        scores[i]  = move_score(worker, node, list->moves[i]);
        indices[i] = i;
    }
}

void score_moves(SearchWorker* worker, int ply, Move hash_move, Move last, Move earlier,
                 const MoveList* list, int32_t* scores, int32_t* indices) {
    if (list->count <= 0) return;
    const Colour colour = move_colour(list->moves[0]);
    score_node_moves(worker, node_ordering(worker, ply, hash_move, last, earlier, colour), list,
                     scores, indices);
}

// The hash move scores 100000 above its base, every other move but the mate killer (99900
// above) at most a few thousand: only a mate killer with a base more than 100 higher, or
// as high and earlier in the list, could come first.
int hash_move_first(const NodeOrdering& node, const MoveList* list) {
    if (node.hash == 0) return -1;
    int found = -1;
    for (int i = 0; i < list->count; ++i) {
        const uint64_t m = packed(list->moves[i]);
        if (m == node.hash)
            found = i;
        else if (m == node.mate)
            return -1;
    }
    return found;
}

namespace {

// Stable when only strictly lower scores make way; fast on the short lists of the
// quiescence search.
void insertion_sort(const int32_t* scores, int32_t* indices, int count) {
    for (int i = 1; i < count; ++i) {
        const int32_t index = indices[i], score = scores[index];
        int j = i;
        for (; j > 0 && scores[indices[j - 1]] < score; --j)
            indices[j] = indices[j - 1];
        indices[j] = index;
    }
}

constexpr int RANK_SCORE_MAX = 29; // (16 * 7 + 7) / 4
constexpr int LONG_LIST      = 16;

} // namespace

// Most of a long list are plain quiet moves, scored by rank alone (0 to 29). A counting
// pass lays the list out stably in 32 groups: scores above 29, each score from 29 down to
// 0, scores below 0; then only the first and the last group need sorting. Each move's
// place within its group is taken while counting, so the moves are then written out
// without a chain of increments through memory.
void sort_move_indices(const int32_t* scores, int32_t* indices, int count) {
    if (count <= LONG_LIST) {
        insertion_sort(scores, indices, count);
        return;
    }
    constexpr int GROUPS = RANK_SCORE_MAX + 3;
    int32_t group_of[MAX_MOVES], place[MAX_MOVES], original[MAX_MOVES];
    int start[GROUPS + 1] = {};
    for (int i = 0; i < count; ++i) {
        const int32_t index = indices[i], score = scores[index];
        // Above 29 clamps to group 0, below 0 to the last group.
        const int group = RANK_SCORE_MAX + 1 - std::clamp(score, -1, RANK_SCORE_MAX + 1);
        original[i]     = index;
        group_of[i]     = group;
        place[i]        = start[group + 1]++;
    }
    for (int g = 1; g <= GROUPS; ++g)
        start[g] += start[g - 1];
    for (int i = 0; i < count; ++i)
        indices[start[group_of[i]] + place[i]] = original[i];
    const int above = start[1], below = start[GROUPS - 1];
    insertion_sort(scores, indices, above);
    insertion_sort(scores, indices + below, count - below);
}
