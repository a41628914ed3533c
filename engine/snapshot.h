// The position file rewritten after every position command, for observers outside.
#pragma once

struct GameState;

void write_position_snapshot(const GameState* state, const char* file_name);
