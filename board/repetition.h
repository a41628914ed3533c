// Repetition tests on the game path back to the last irreversible move.
#pragma once

struct Game;

int repetition_count(const Game* game);
int repeated_three_times(const Game* game);
