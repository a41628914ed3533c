// Null move: let the opponent move twice; if the side to move still reaches beta, cut.
#pragma once

#include <cstdint>

#include "search/node.h"

struct SearchWorker;

struct NullMoveResult {
    bool cutoff;
    int32_t score;    // the node's result when cutoff is set
    bool mate_threat; // the reply to the pass mates
    int extension;    // ONE_PLY with a mate threat, else 0
};

NullMoveResult try_null_move(SearchWorker* worker, const NodeContext& node, bool avoid_null);
