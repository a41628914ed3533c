// The UCI command loop: the program's main routine.
#pragma once

#include <cstdint>

struct GameState;

// What the command loop keeps between lines.
struct UciSession {
    GameState* state;       // none until the first ucinewgame, position or go
    uint32_t table_entries; // transposition-table entries for the next new game state
};

constexpr uint32_t DEFAULT_TABLE_ENTRIES = 1048576;
constexpr uint64_t HASH_MIN_MB = 1, HASH_MAX_MB = 1024;

int command_loop();
// The UCI output hook: bounded formatting into the output buffer, then stdout.
void uci_print(const char* format, ...);

// Table entries for a Hash option of `megabytes`, clamped to the advertised 1..1024 first.
uint32_t hash_option_entries(uint64_t megabytes);
// A game state from the initial position with the session's table size.
GameState* session_new_game(UciSession* session);
// The session's game state, created (initial position, counters set) when there is none.
GameState* session_game(UciSession* session);
