// Moves out of an opening book: a book move turned into the position's legal move, and the
// choice among the moves a book holds for the position.
#pragma once

#include <cstdint>

#include "board/move.h"

struct Board;
struct Book;
struct Game;
struct PlayRandom;

// The legal move of the position that a book move names, or the null move. A book writes a
// castle as the king taking its own rook (e1h1, e1a1, e8h8, e8a8).
Move book_move_in_position(Game* game, uint16_t book_move);
// A move of the book for the game's position, or the null move when it holds none that is
// legal with a weight above 0: with `best` the first of the highest weight, else drawn with
// a chance in proportion to its weight.
Move book_choose(Book* book, Game* game, bool best, PlayRandom* random);
