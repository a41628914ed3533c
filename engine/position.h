// The position command: base position plus a move list, then the snapshot file.
#pragma once

struct GameState;
struct UciSession;

void position_command(UciSession* session, const char* line);
// Rewinds to the base position and plays the moves of text (may be null).
void apply_move_list(GameState* state, const char* text);
