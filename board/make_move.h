// Copy-make move execution and take-back.
#pragma once

#include "board/move.h"

struct GameState;

void make_move(GameState* state, Move move);
// Steps back one ply: the previous Board is untouched, so this is bookkeeping only.
void take_back(GameState* state);
