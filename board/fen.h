// FEN text: the reader makes the first four fields the base position of a game.
#pragma once

#include <string>

struct Board;
struct Game;

void read_fen(Game* game, const char* text);
// The placement field: rank 8 first, a run of empty squares as its length.
std::string fen_placement(const Board* board);
