// Repetition tests on the game path back to the last irreversible move.
#pragma once

struct GameState;

int repetition_count(const GameState* state);
int repeated_three_times(const GameState* state);
