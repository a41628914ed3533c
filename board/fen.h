// FEN reader: the first four fields become the base position of a game.
#pragma once

struct Game;

void read_fen(Game* game, const char* text);
