// The command loop: reads protocol lines, owns the game state, answers on standard output.
#include "engine/uci.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "board/tables.h"
#include "engine/book.h"
#include "engine/go.h"
#include "engine/input_lines.h"
#include "engine/options.h"
#include "engine/play_seed.h"
#include "engine/pool.h"
#include "engine/position.h"
#include "engine/read_number.h"
#include "search/score.h"
#include "search/syzygy.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {

// Every line goes out whole through uci_print: the input thread answers isready while the
// search reports.
std::mutex output_lock;
// One buffer serves all callers of uci_print, so it may only be touched while output_lock is held.
char output_buffer[65536];

void print_identification() {
    uci_print("id name Tern %s %s\n", "v444 ZR", "(unknown)");
    uci_print("id author Tern Developers\n");
    options_print();
    // In the protocol uciok closes the option list, so it has to follow options_print.
    uci_print("uciok\n");
}

SearchWorker* main_worker(UciSession* session) {
    SearchWorker* worker   = worker_create(session->table);
    worker->main->reporter = session->reporter;
    time_control_attach(&session->time, worker);
    return worker;
}

// A line longer than the reader keeps is refused whole: a cut position would be another one.
void refuse_cut_line(const std::string& line) {
    // The first 64 characters are enough to recognise the command word without splitting a huge
    // line. Other cut commands are dropped without a message.
    if (uci_command(split_tokens(line.substr(0, 64))) == UciCommand::POSITION)
        uci_print("info string position line longer than %zu bytes ignored\n", MAX_LINE_LENGTH);
}

// False when the loop must end.
bool dispatch(UciSession* session, const std::string& line) {
    if (line_is_cut(line)) {
        refuse_cut_line(line);
        return true;
    }
    const TokenList tokens = split_tokens(line);
    switch (uci_command(tokens)) {
    case UciCommand::UCI:
        print_identification();
        break;
    case UciCommand::ISREADY:
        // The first timed move must not pay for the table and the main worker: a GUI asks
        // isready before it starts, ucinewgame or not.
        session_worker(session);
        uci_print("readyok\n");
        break;
    case UciCommand::SETOPTION:
        options_set(session, tokens);
        break;
    case UciCommand::UCINEWGAME:
        session_new_game(session);
        break;
    case UciCommand::POSITION:
        position_command(session, tokens);
        break;
    case UciCommand::GO:
        go_command(session, tokens);
        break;
    case UciCommand::QUIT:
        return false;
    case UciCommand::PONDERHIT: // only a running search has a use for these
    case UciCommand::STOP:
    case UciCommand::OTHER:
        break;
    }
    return true;
}

struct CommandWord {
    std::string_view word;
    UciCommand command;
};

// Whole tokens are compared, so "ucinewgame" does not match "uci" and the order of the rows does
// not matter.
constexpr CommandWord COMMAND_WORDS[] = {
    {"uci", UciCommand::UCI},
    {"isready", UciCommand::ISREADY},
    {"setoption", UciCommand::SETOPTION},
    {"ucinewgame", UciCommand::UCINEWGAME},
    {"position", UciCommand::POSITION},
    {"go", UciCommand::GO},
    {"ponderhit", UciCommand::PONDERHIT},
    {"quit", UciCommand::QUIT},
    {"stop", UciCommand::STOP},
};

// The reader's stop test. It must agree with dispatch on what a quit is, or the reader and the
// loop would end at different lines; both go through uci_command and both disregard cut lines.
bool is_quit(const std::string& line) { return uci_line_command(line) == UciCommand::QUIT; }

// The commands a GUI needs answered or obeyed however much else it has sent.
bool is_vital(const std::string& line) {
    const UciCommand command = uci_line_command(line);
    return command == UciCommand::ISREADY || command == UciCommand::STOP ||
           command == UciCommand::PONDERHIT || command == UciCommand::QUIT;
}

void report_dropped_input() {
    uci_print("info string input queue full (%zu lines or %zu MB): lines dropped until it "
              "empties\n",
              MAX_QUEUED_LINES, MAX_QUEUED_BYTES >> 20);
}

} // namespace

UciCommand uci_command(const TokenList& tokens) {
    if (tokens.empty()) return UciCommand::OTHER;
    for (const CommandWord& c : COMMAND_WORDS)
        if (tokens[0] == c.word) return c.command;
    return UciCommand::OTHER;
}

UciCommand uci_line_command(const std::string& line) {
    return line_is_cut(line) ? UciCommand::OTHER : uci_command(split_tokens(line));
}

bool parse_setoption(const TokenList& tokens, OptionSetting* setting) {
    if (tokens.size() < 2 || !word_any_case(tokens[1], "name")) return false;
    const size_t name = 1;
    size_t value      = name + 1;
    // The first "value" token ends the name. In "setoption name Move Overhead value 100" the scan
    // stops at token 4, so the name is tokens 2 and 3 and the value is token 5. Without a "value"
    // token the name runs to the end and the value is empty.
    while (value < tokens.size() && !word_any_case(tokens[value], "value"))
        ++value;
    setting->name  = join_tokens(tokens, name + 1, value);
    setting->value = value < tokens.size() ? join_tokens(tokens, value + 1, tokens.size()) : "";
    return !setting->name.empty();
}

void uci_print(const char* format, ...) {
    // Held across formatting and writing, because both use the shared buffer.
    std::lock_guard<std::mutex> hold(output_lock);
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(output_buffer, sizeof(output_buffer), format, args);
    va_end(args);
    if (length <= 0) return;
    // vsnprintf returns the length the full text would have had, so a text that did not fit is
    // written as the 65535 bytes actually stored.
    const size_t size =
        length < int(sizeof(output_buffer)) ? size_t(length) : sizeof(output_buffer) - 1;
    std::fwrite(output_buffer, 1, size, stdout);
    std::fflush(stdout);
}

uint32_t hash_option_entries(uint64_t megabytes) {
    if (megabytes < HASH_MIN_MB) megabytes = HASH_MIN_MB;
    if (megabytes > HASH_MAX_MB) megabytes = HASH_MAX_MB;
    // The clamp above keeps this product within 32 bits: 1024 MB is 2^30. For 16 MB, 16777216 -
    // 5242880 = 11534336 bytes give 480597 entries, which tt_size_floor later lowers to 262144.
    uint32_t bytes = uint32_t(megabytes) * 1048576u;
    if (bytes > 10485760u) bytes -= 5242880u;
    return bytes / 24;
}

UciSession session_start(SearchPool* pool) {
    UciSession session         = {};
    session.time               = time_control_start();
    session.reporter           = {nullptr, uci_print, nullptr};
    session.table_entries      = DEFAULT_TABLE_ENTRIES;
    session.move_overhead_ms   = MOVE_OVERHEAD_MS;
    session.multipv            = 1;
    session.threads            = 1;
    session.pool               = pool;
    session.syzygy_probe_depth = 1;
    session.syzygy_probe_limit = SYZYGY_PROBE_LIMIT_MAX;
    session.syzygy_rule50      = true;
    session.uci_elo            = SKILL_ELO_MIN;
    session.skill_level        = SKILL_LEVEL_MAX;
    play_random_seed(&session.play_random, play_seed());
    return session;
}

void session_new_game(UciSession* session) {
    // The old tables go first: two of them may not fit at once.
    SearchWorker* previous = session->worker;
    // Copied by value before the old worker is destroyed; the first game has no predecessor and
    // starts a new run state.
    const RunState run     = previous ? previous->run : run_state_start();
    worker_destroy(previous);
    tt_destroy(session->table);
    session->table       = tt_create(tt_size_floor(session->table_entries));
    session->time        = time_control_start();
    session->worker      = main_worker(session);
    session->worker->run = run;
}

SearchWorker* session_worker(UciSession* session) {
    if (!session->worker) {
        session_new_game(session);
        // Count the initial position, as a position command would.
        game_count_position(&session->worker->game);
    }
    return session->worker;
}

void session_resize_table(UciSession* session) {
    const uint32_t size = tt_size_floor(session->table_entries);
    if (!session->worker || (session->table && size == session->table->size)) return;
    tt_destroy(session->table);
    session->table                = tt_create(size);
    session->worker->shared.table = session->table;
}

TableProbing session_table_probing(const UciSession* session) {
    const int largest = syzygy_largest();
    TableProbing use  = {};
    use.men    = largest < session->syzygy_probe_limit ? largest : session->syzygy_probe_limit;
    use.depth  = session->syzygy_probe_depth * ONE_PLY;
    use.rule50 = session->syzygy_rule50;
    use.loaded = largest > 0;
    return use;
}

void session_end(UciSession* session) {
    worker_destroy(session->worker);
    tt_destroy(session->table);
    delete session->book;
    session->worker = nullptr;
    session->table  = nullptr;
    session->book   = nullptr;
}

int command_loop() {
    init_tables();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);

    std::string line;
    SearchPool pool;
    UciSession session = session_start(&pool);
    // The table and the main worker exist before the first line is read: a go that comes
    // right behind the first position line counts its time from its own reading and must
    // not pay for them.
    session_worker(&session);
    LineReader* input = standard_input();
    line_reader_start(input, 0, is_quit, is_vital, report_dropped_input);
    while (line_reader_next(input, &line) && dispatch(&session, line)) {
    }
    line_reader_join(input); // it stopped at the quit or at the end of input
    pool_destroy(&pool);
    session_end(&session);
    return 0;
}
