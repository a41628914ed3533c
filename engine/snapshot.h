// The position file rewritten after every position command, for observers outside.
#pragma once

#include <string>

struct Game;

// The one EPD line of the file, with its newline.
std::string position_snapshot_text(const Game* game);
void write_position_snapshot(const Game* game, const char* file_name);
