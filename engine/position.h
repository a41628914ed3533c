// The position command: base position plus a move list, then the snapshot file.
#pragma once

#include <cstddef>

#include "board/move.h"
#include "engine/tokens.h"

struct Game;
struct UciSession;

void position_command(UciSession* session, const TokenList& tokens);
// Rewinds to the base position and plays the move tokens from index first on, castles
// written in the given notation.
void apply_move_list(Game* game, const TokenList& moves, size_t first, MoveNotation notation);
