// The position file rewritten after every position command, for observers outside.
#pragma once

#include <string>

#include "board/move.h"

struct Game;

// The one EPD line of the file, with its newline. Standard chess writes its castling field
// as KQkq whatever the rights (its readers expect that); Chess960 the real rights, X-FEN.
std::string position_snapshot_text(const Game* game, MoveNotation notation);
void write_position_snapshot(const Game* game, const char* file_name, MoveNotation notation);
