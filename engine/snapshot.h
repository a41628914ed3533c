// The position file rewritten after every position command, for observers outside.
#pragma once

#include <string>

struct GameState;

// The one EPD line of the file, with its newline.
std::string position_snapshot_text(const GameState* state);
void write_position_snapshot(const GameState* state, const char* file_name);
