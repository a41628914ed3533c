// Coverage-guided fuzz target (libFuzzer): arbitrary bytes as the text of a "position fen"
// line, then the evaluation and a shallow search of whatever position they describe.
//
//   make fuzz-position        builds build-fuzz/position_fuzz with clang and runs it
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/game_state.h"
#include "engine/position.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "eval/evaluate.h"
#include "movegen/tables.h"
#include "search/search.h"

namespace {

UciSession* fuzz_session() {
    static UciSession session = [] {
        init_tables();
        // The searches print info lines and bestmove nowhere; libFuzzer reports on stderr.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        UciSession s{};
        s.table_entries = 4096;
        s.state         = session_new_game(&s);
        return s;
    }();
    return &session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UciSession* session = fuzz_session();
    std::string line    = "position fen " + std::string(reinterpret_cast<const char*>(data), size);
    position_command(session, split_tokens(line));
    GameState* state = session->state;
    evaluate(state, state->side_to_move, -100000, 100000);
    clear_stop_test(state);
    state->iteration_stop_test = nullptr;
    search_root(state, 2);
    return 0;
}
