#include <cstdio>

#include "board/fen.h"
#include "engine/dev_tools.h"
#include "engine/game_state.h"
#include "eval/evaluate.h"
#include "movegen/tables.h"

// tern eval "<FEN>": the evaluation of one position, term by term, as the search sees it
// at the root (full window, the position itself as the root board).
int tool_eval(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: tern eval \"<FEN>\"\n");
        return 2;
    }
    init_tables();
    GameState* state = game_state_create();
    game_state_set_table_size(state, 1024);
    game_state_init(state);
    read_fen(state, argv[0]);
    state->root_board = state->current_board;

    EvalTrace trace;
    int32_t score = evaluate_traced(state, state->side_to_move, -100000, 100000, &trace);
    std::printf("%-22s %7s %7s\n", "term", "value", "total");
    for (int i = 0; i < trace.count; i++)
        std::printf("%-22s %+7d %7d\n", trace.terms[i].name, trace.terms[i].value,
                    trace.terms[i].total);
    if (trace.exit) std::printf("(returned early: %s)\n", trace.exit);
    std::printf("Evaluation: %d\n", score);
    game_state_destroy(state);
    return 0;
}
