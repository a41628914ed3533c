// The go command: time mode from its parameters, the root search, the bestmove line.
#pragma once

#include <cstddef>

#include "board/move.h"

struct GameState;
struct RootLimits;
struct SearchControl;
struct UciSession;

void go_command(UciSession* session, const char* line);
// The time mode and limits of a go line: the game state's mode and clock fields, the
// depth limit, and the control's node limit, infinite and ponder settings.
void go_parameters(GameState* state, const char* line, int* depth_limit, SearchControl* control);

// What the root search takes from a go line beyond its time mode: the mate count, the
// searchmoves (matched against the current position) and the session's MultiPV.
void go_root_limits(GameState* state, const char* line, int lines, RootLimits* limits);

constexpr size_t BESTMOVE_LINE_SIZE = 32;
// "bestmove e2e4 ponder e7e5\n" for best, played already (the current position is the one
// after it); the null move prints 0000. The ponder move is named only when it is legal.
void bestmove_line(GameState* state, Move best, char* out, size_t size);
