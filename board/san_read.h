// Reading a move in short algebraic notation (SAN), as test suites and game records write
// it, against the legal moves of the position.
#pragma once

#include <string_view>

#include "board/move.h"

struct SanRead {
    Move move;         // the null move on an error
    const char* error; // null when the text names exactly one move
};

// Takes a piece letter (upper case; a lower-case b is the b-pawn), a disambiguation by
// file, rank or square (more than needed too), "x", a promotion with or without "=",
// trailing "+", "#", "!" and "?" marks, and castles as O-O or 0-0. `legal` holds the
// position's legal moves only: a text that matches none, or more than one, is an error.
SanRead san_read(const MoveList* legal, std::string_view text);
