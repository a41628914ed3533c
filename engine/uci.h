// The UCI command loop: the program's main routine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/time_control.h"
#include "engine/tokens.h"
#include "search/play_random.h"
#include "search/reporter.h"
#include "search/worker.h"

struct Book;
struct SearchPool;
struct SearchWorker;
struct TransTable;

// What the command loop keeps between lines: the main worker, the table all workers share,
// the limits of the current go and where the main worker reports.
struct UciSession {
    SearchWorker* worker; // none until the first ucinewgame, position or go
    TransTable* table;    // made with the main worker, replaced by Hash
    TimeControl time;
    Reporter reporter;
    uint32_t table_entries;   // transposition-table entries for the next new game
    int32_t move_overhead_ms; // the Move Overhead option, handed to every search
    int32_t multipv;          // the MultiPV option: lines each search reports
    int32_t threads;          // the Threads option: search workers, the main one included
    SearchPool* pool;         // the helper workers
    Book* book;               // the BookFile option's book, made at the first BookFile
    bool own_book;            // the OwnBook option: a go answers with a book move
    bool book_best_move;      // the BookBestMove option: the book's highest weight, not a draw
    PlayRandom play_random;   // the book's and the weakened levels' picks, seeded at start-up
    // The Syzygy options (the tables themselves are loaded when SyzygyPath is set).
    int32_t syzygy_probe_depth; // plies
    int32_t syzygy_probe_limit; // men
    bool syzygy_rule50;
    bool limit_strength; // UCI_LimitStrength: UCI_Elo sets the level
    int32_t uci_elo;     // UCI_Elo
    int32_t skill_level; // Skill Level: the level while UCI_LimitStrength is off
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
// The session of an engine that has just started: no game yet, the options' defaults.
UciSession session_start(SearchPool* pool);
// A new game: a main worker from the initial position, a fresh table of the session's size
// and fresh limits; the run state of the old main worker carries over.
void session_new_game(UciSession* session);
// The session's main worker, created (initial position, counted) when there is none.
SearchWorker* session_worker(UciSession* session);
// Hash: a table of the largest power of two not above the session's entries; one of that
// size already in place is kept.
void session_resize_table(UciSession* session);
void session_end(UciSession* session);
// How the next search uses the endgame tables: the options and the tables loaded.
TableProbing session_table_probing(const UciSession* session);
