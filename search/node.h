// What the node search knows about the node it is searching, shared with the null move
// and the extension, reduction and futility rules.
#pragma once

#include <cstdint>

#include "board/move.h"

struct NodeContext {
    uint64_t key;
    int horizon;
    int depth; // eighths of a ply
    int ply;
    int32_t alpha, beta; // after the mate-distance adjustments
    bool pv_node;        // judged from the window the node was called with
    bool in_check;
    bool prev_in_check; // the position before the opponent's last move
    Move last;          // the opponent's last move, or none
    Move earlier;       // the side's own move two plies back, or none
    bool mate_threat;   // the null move found a mate against the side to move
    int node_extension;
    int32_t static_eval;
    bool futility_allowed;
};
