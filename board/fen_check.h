// Which FEN texts the engine sets up: well formed, and a position a game can reach as far
// as the search relies on it. The reader itself stays lenient; callers ask here first.
#pragma once

#include <string>

// Why the text is refused, or an empty text when it describes an acceptable position.
// Placement and side to move are required; castling and en passant are checked when
// present; the two counters and anything after them are not read.
std::string fen_refusal(const char* text);
