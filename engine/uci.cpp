// The command loop: reads protocol lines, owns the game state, answers on standard output.
#include "engine/uci.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/game_state.h"
#include "engine/go.h"
#include "engine/input_lines.h"
#include "engine/options.h"
#include "engine/pool.h"
#include "engine/position.h"
#include "engine/read_number.h"
#include "movegen/tables.h"

namespace {

// Every line goes out whole through uci_print: the input thread answers isready while the
// search reports.
std::mutex output_lock;
char output_buffer[65536];

void print_diagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void print_identification() {
    uci_print("id name Tern %s %s\n", "v444 ZR", "(unknown)");
    uci_print("id author Tern Developers\n");
    options_print();
    uci_print("uciok\n");
}

void new_game(UciSession* session) {
    // The old tables go first: two of them may not fit at once.
    GameState* previous = session->state;
    const RunState run  = previous ? previous->run : RunState{};
    game_state_destroy(previous);
    session->state = session_new_game(session);
    if (previous) session->state->run = run;
}

// A line longer than the reader keeps is refused whole: a cut position would be another one.
void refuse_cut_line(const std::string& line) {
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
        uci_print("readyok\n");
        break;
    case UciCommand::SETOPTION:
        options_set(session, tokens);
        break;
    case UciCommand::UCINEWGAME:
        new_game(session);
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

bool is_quit(const std::string& line) { return uci_line_command(line) == UciCommand::QUIT; }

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
    while (value < tokens.size() && !word_any_case(tokens[value], "value"))
        ++value;
    setting->name  = join_tokens(tokens, name + 1, value);
    setting->value = value < tokens.size() ? join_tokens(tokens, value + 1, tokens.size()) : "";
    return !setting->name.empty();
}

void uci_print(const char* format, ...) {
    std::lock_guard<std::mutex> hold(output_lock);
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(output_buffer, sizeof(output_buffer), format, args);
    va_end(args);
    if (length <= 0) return;
    const size_t size = length < int(sizeof(output_buffer)) ? size_t(length) : sizeof(output_buffer) - 1;
    std::fwrite(output_buffer, 1, size, stdout);
    std::fflush(stdout);
}

uint32_t hash_option_entries(uint64_t megabytes) {
    if (megabytes < HASH_MIN_MB) megabytes = HASH_MIN_MB;
    if (megabytes > HASH_MAX_MB) megabytes = HASH_MAX_MB;
    uint32_t bytes = uint32_t(megabytes) * 1048576u;
    if (bytes > 10485760u) bytes -= 5242880u;
    return bytes / 24;
}

GameState* session_new_game(UciSession* session) {
    GameState* state = game_state_create();
    game_state_set_table_size(state, session->table_entries);
    game_state_init(state);
    return state;
}

GameState* session_game(UciSession* session) {
    if (!session->state) {
        session->state = session_new_game(session);
        // Count the initial position, as a position command would.
        GameState* state                                                  = session->state;
        state->repetition_counts[state->current_board->hash_key & 0xFFFF] = 1;
    }
    return session->state;
}

int command_loop() {
    default_output_hooks[0] = print_diagnostic;
    default_output_hooks[1] = nullptr;
    default_output_hooks[2] = nullptr;
    init_tables();
    default_output_hooks[0] = nullptr;
    default_output_hooks[1] = uci_print;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);

    std::string line;
    SearchPool pool;
    UciSession session = {nullptr, DEFAULT_TABLE_ENTRIES, MOVE_OVERHEAD_MS, 1, 1, &pool};
    LineReader* input  = standard_input();
    line_reader_start(input, 0, is_quit);
    while (line_reader_next(input, &line) && dispatch(&session, line)) {
    }
    line_reader_join(input); // it stopped at the quit or at the end of input
    pool_destroy(&pool);
    game_state_destroy(session.state);
    return 0;
}
