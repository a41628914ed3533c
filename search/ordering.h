// Move ordering of the node search: scores per move and the stable descending sort.
#pragma once

#include <cstdint>

#include "board/move.h"

struct SearchWorker;
struct MoveList;

// [piece index][colour][square]; the black tables mirror the white ones top to bottom.
extern const int8_t (&ordering_pst)[6][2][64];

// What the ordering rules read of the worker for one node, taken once: the moves they
// compare with, and the history of those that score by it. A node takes it before its
// first move, so that the moves scored only after that move's search (which changes the
// history, countermove and follow-up tables) score as they would have at its start.
struct NodeOrdering {
    uint64_t hash, mate, killer1, killer2, counter, followup, threat, killer1_up, killer2_up;
    int promotion_square; // target of the opponent's promotion, -1 without one
    // The targets of the compared moves and the promotion square: a plain move to any other
    // square matches none of them.
    uint64_t special_targets;
    // order_bias of counter, followup, killer1_up, killer2_up, the two castlings (king side first)
    int32_t counter_history, followup_history, killer1_up_history, killer2_up_history;
    int32_t castle_history[2];
};

// For the node at `ply` (1 or more) of the current board, `colour` to move. The per-ply
// tables of ply p are read at slot p - 1 (killer1, killer2, mate_killer, threat_move). last
// is the opponent's last move, earlier the side's own move two plies back; either may be
// the null move.
NodeOrdering node_ordering(const SearchWorker* worker, int ply, Move hash_move, Move last,
                           Move earlier, Colour colour);
// Scores every move of the list: scores[i] for move i, indices[i] = i.
void score_node_moves(const SearchWorker* worker, const NodeOrdering& node, const MoveList* list,
                      int32_t* scores, int32_t* indices);
// The two above at once.
void score_moves(SearchWorker* worker, int ply, Move hash_move, Move last, Move earlier,
                 const MoveList* list, int32_t* scores, int32_t* indices);
// The hash move's index in the list when it is sure to come first in the order without the
// list being scored; -1 when it is missing, or a different mate killer is in the list (the
// one move whose score may pass it).
int hash_move_first(const NodeOrdering& node, const MoveList* list);

// Stable descending sort of indices[0..count) by scores; allocates nothing.
void sort_move_indices(const int32_t* scores, int32_t* indices, int count);
