// EPD test-suite lines: a position (the FEN's first four fields, the two counters optional)
// and operations such as bm, am, dm and id, each ended by ";".
#pragma once

#include <string>
#include <vector>

#include "board/move.h"

struct Game;

struct EpdRecord {
    std::string fen;         // the position as a FEN with its two counters
    std::string id;          // the id operation's text, empty when it has none
    std::vector<Move> best;  // bm: the moves that solve it
    std::vector<Move> avoid; // am: the moves that fail it
    int mate_moves = 0;      // dm: a mate in this many moves solves it; 0 = none
};

// Reads one line and sets up its position on the game (checked as the position command
// checks a FEN); returns why the line cannot be used, or an empty text.
std::string epd_read(const std::string& line, Game* game, EpdRecord* record);
// Whether the move (and, for dm, the mate in moves the search found: 0 for none) solves it.
bool epd_solved(const EpdRecord& record, Move move, int mate_found);
