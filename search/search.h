// The searches: root, node search and quiescence, with their process-wide counters.
#pragma once

#include <cstdint>

struct GameState;

// 64-bit: long analysis runs past 2^31 nodes.
extern int64_t nodes_visited;
extern int64_t positions_evaluated;
extern int64_t tt_hits;
extern int64_t branches_pruned;
extern int abort_flag;
// positions_evaluated at which the node search next consults the stop test.
extern int64_t next_stop_check;

// Interval of the stop test, in evaluated positions.
constexpr int64_t STOP_CHECK_INTERVAL = 32768;

int search_root(GameState* state, int depth_limit);
int32_t search(GameState* state, int horizon, int depth, int32_t alpha, int32_t beta);
int32_t quiesce(GameState* state, int qdepth, int32_t alpha, int32_t beta);
