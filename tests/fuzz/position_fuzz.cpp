// Coverage-guided fuzz target (libFuzzer): arbitrary bytes as the text of a "position fen"
// line, then the evaluation and a shallow search of whatever position they describe.
//
//   make fuzz-position        builds build-fuzz/position_fuzz with clang and runs it
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "board/tables.h"
#include "engine/position.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

UciSession* fuzz_session() {
    static UciSession session = [] {
        init_tables();
        // The searches print info lines and bestmove nowhere; libFuzzer reports on stderr.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        UciSession s{};
        s.table_entries = 4096;
        session_new_game(&s);
        return s;
    }();
    return &session;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UciSession* session = fuzz_session();
    std::string line    = "position fen " + std::string(reinterpret_cast<const char*>(data), size);
    position_command(session, split_tokens(line));
    SearchWorker* worker = session->worker;
    evaluate(&worker->eval, worker->game.side_to_move, -FULL_WINDOW, FULL_WINDOW);
    clear_stop_test(worker);
    worker->clock.iteration_stop_test = nullptr;
    search_root(worker, 2);
    return 0;
}
