// The command loop: reads protocol lines, owns the game state, answers on standard output.
#include "engine/uci.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/game_state.h"
#include "engine/go.h"
#include "engine/position.h"
#include "engine/read_number.h"
#include "movegen/tables.h"

namespace {

constexpr int LINE_SIZE = 65536;
char output_buffer[65536];

void print_diagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void print_identification() {
    std::printf("id name Tern %s %s\n", "v444 ZR", "(unknown)");
    std::printf("id author Tern Developers\n");
    std::printf("option name Hash type spin default 48 min 1 max 1024\n");
    std::printf("option name Ponder type check default true\n");
    std::printf("uciok\n");
}

void set_hash_option(UciSession* session, const char* line) {
    const char* value = std::strstr(line, "value");
    // The number starts one character after the keyword; a line ending at it has none.
    if (!value || value[5] == 0) return;
    int64_t megabytes;
    if (!read_number(value + 6, &megabytes)) return;
    session->table_entries = hash_option_entries(megabytes < 0 ? 0 : uint64_t(megabytes));
}

void new_game(UciSession* session) {
    game_state_destroy(session->state);
    session->state = session_new_game(session);
}

// False when the loop must end.
bool dispatch(UciSession* session, const char* line) {
    if (!std::strcmp(line, "uci")) {
        print_identification();
    } else if (!std::strcmp(line, "isready")) {
        std::printf("readyok\n");
    } else if (!std::strncmp(line, "setoption name Hash", 19)) {
        set_hash_option(session, line);
    } else if (!std::strcmp(line, "ucinewgame")) {
        new_game(session);
    } else if (std::strstr(line, "position")) {
        position_command(session, line);
    } else if (std::strstr(line, "go")) {
        go_command(session, line);
    } else if (std::strstr(line, "ponderhit")) {
        // nothing to do: pondering is not started by go yet
    } else if (!std::strcmp(line, "quit")) {
        return false;
    }
    return true;
}

// Reads one line into buffer; false at end of input. The tail of an over-long line is
// dropped rather than read as a command of its own.
bool read_line(char* buffer) {
    buffer[0] = 0;
    if (!std::fgets(buffer, LINE_SIZE, stdin)) return false;
    size_t length = std::strlen(buffer);
    if (length == LINE_SIZE - 1 && buffer[length - 1] != '\n') {
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
    if (char* newline = std::strchr(buffer, '\n')) *newline = 0;
    return true;
}

} // namespace

void uci_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(output_buffer, sizeof(output_buffer), format, args);
    va_end(args);
    std::printf("%s", output_buffer);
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

    static char line[LINE_SIZE];
    UciSession session = {nullptr, DEFAULT_TABLE_ENTRIES};
    while (read_line(line) && dispatch(&session, line)) {
    }
    game_state_destroy(session.state);
    return 0;
}
