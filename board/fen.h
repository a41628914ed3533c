// FEN reader: the first four fields become the base position of a game.
#pragma once

struct GameState;

void read_fen(GameState* state, const char* text);
