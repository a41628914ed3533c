// The static evaluation, from the side to move's view.
#pragma once

#include <cstdint>

struct GameState;

// colour: 0 white, 0x80 black (the side to move).
int32_t evaluate(GameState* state, int colour, int32_t alpha, int32_t beta);
// Fills root_eval_tables for move ordering; once per search.
void prepare_root_evaluation(GameState* state);
