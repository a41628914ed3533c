// Move ordering of the node search: scores per move and the stable descending sort.
#pragma once

#include <cstdint>

#include "board/move.h"

struct SearchWorker;
struct MoveList;

// [piece index][colour][square]; the black tables mirror the white ones top to bottom.
extern const int8_t (&ordering_pst)[6][2][64];

// Scores every move of the list for the node at `ply` (1 or more) of the current board:
// scores[i] for move i, indices[i] = i. The per-ply tables of ply p are read at slot p - 1
// (killer1, killer2, mate_killer, threat_move). last is the opponent's last move, earlier
// the side's own move two plies back; either may be the null move.
void score_moves(SearchWorker* worker, int ply, Move hash_move, Move last, Move earlier,
                 const MoveList* list, int32_t* scores, int32_t* indices);

// Stable descending sort of indices[0..count) by scores; allocates nothing.
void sort_move_indices(const int32_t* scores, int32_t* indices, int count);
