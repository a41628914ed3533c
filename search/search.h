// The searches: root, node search and quiescence, with their process-wide counters.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "movegen/movegen.h"
#include "search/skill.h"

struct SearchWorker;

// go nodes: no limit.
constexpr int64_t NO_NODE_LIMIT = INT64_MAX;
// Interval of the stop test, in evaluated positions.
constexpr int64_t STOP_CHECK_INTERVAL = 32768;

constexpr int MAX_ITERATION_DEPTH = 60;

// What a go asks of the root search; the defaults are a plain search to the depth limit.
struct RootLimits {
    int depth         = MAX_ITERATION_DEPTH;
    int mate_moves    = 0;    // stop once a mate in at most this many moves is proven; 0 = none
    bool stop_at_mate = true; // a proven mate ends the deepening (analysis goes on instead)
    int lines         = 1;    // MultiPV: the best lines reported, each with its own exact score
    bool instant_single_reply = true; // a lone legal move is played without a search
    int searchmove_count      = 0;    // only these root moves are searched; 0 = all
    int first_iteration       = 1;    // a helper worker may start deeper
    Skill skill               = {};   // a weakened level; lines 0 = full strength
    Move searchmoves[MAX_MOVES];
};

// Plays the chosen move onto the game and returns 1; 0 when the root has no legal move.
int search_root(SearchWorker* worker, const RootLimits& limits);
int search_root(SearchWorker* worker, int depth_limit);
int32_t search(SearchWorker* worker, int horizon, int depth, int32_t alpha, int32_t beta);
int32_t quiesce(SearchWorker* worker, int qdepth, int32_t alpha, int32_t beta);
