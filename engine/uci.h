// The UCI command loop: the program's main routine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/time_control.h"
#include "engine/tokens.h"

struct GameState;
struct SearchPool;

// What the command loop keeps between lines.
struct UciSession {
    GameState* state;         // none until the first ucinewgame, position or go
    uint32_t table_entries;   // transposition-table entries for the next new game state
    int32_t move_overhead_ms; // the Move Overhead option, handed to every search
    int32_t multipv;          // the MultiPV option: lines each search reports
    int32_t threads;          // the Threads option: search workers, the main one included
    SearchPool* pool;         // the helper workers
};

constexpr uint32_t DEFAULT_TABLE_ENTRIES = 1048576;
constexpr uint64_t HASH_MIN_MB = 1, HASH_MAX_MB = 1024;
constexpr int32_t MOVE_OVERHEAD_MAX_MS = 5000;

// What a line asks for: its first token alone decides, compared exactly.
enum class UciCommand {
    UCI,
    ISREADY,
    SETOPTION,
    UCINEWGAME,
    POSITION,
    GO,
    PONDERHIT,
    QUIT,
    STOP,
    OTHER,
};
UciCommand uci_command(const TokenList& tokens);
// The command of a line as read; a cut over-long line is no command at all.
UciCommand uci_line_command(const std::string& line);

// "setoption name <name> value <value>": name and value may hold blanks; each is its
// tokens joined by single spaces. False when the line names no option.
struct OptionSetting {
    std::string name, value;
};
bool parse_setoption(const TokenList& tokens, OptionSetting* setting);

int command_loop();
// The UCI output hook: bounded formatting into the output buffer, then stdout.
void uci_print(const char* format, ...);

// Table entries for a Hash option of `megabytes`, clamped to the advertised 1..1024 first.
uint32_t hash_option_entries(uint64_t megabytes);
// A game state from the initial position with the session's table size.
GameState* session_new_game(UciSession* session);
// The session's game state, created (initial position, counters set) when there is none.
GameState* session_game(UciSession* session);
