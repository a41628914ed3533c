// FEN text: the reader makes the first four fields the base position of a game.
#pragma once

#include <string>

struct Board;
struct Game;

void read_fen(Game* game, const char* text);
// The placement field: rank 8 first, a run of empty squares as its length.
std::string fen_placement(const Board* board);
// The castling field in X-FEN form: K, Q, k, q for the outermost rook of a wing, the rook's
// file (A-H, a-h) for an inner one, "-" for none. Standard positions read as usual.
std::string fen_castling(const Board* board);
