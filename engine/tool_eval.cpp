#include <cstdio>

#include "board/fen.h"
#include "board/game.h"
#include "board/tables.h"
#include "engine/dev_tools.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"

// tern eval "<FEN>": the evaluation of one position, term by term, as the search sees it
// at the root (full window, the position itself as the root board).
int tool_eval(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: tern eval \"<FEN>\"\n");
        return 2;
    }
    init_tables();
    Game game;
    game_init(&game);
    read_fen(&game, argv[0]);
    Evaluator eval;
    evaluator_init(&eval, &game, PAWN_CACHE_ENTRIES, TABLE_CACHE_ENTRIES);
    eval.root_board = game.current_board;

    EvalTrace trace;
    int32_t score = evaluate_traced(&eval, game.side_to_move, -FULL_WINDOW, FULL_WINDOW, &trace);
    std::printf("%-22s %7s %7s\n", "term", "value", "total");
    for (int i = 0; i < trace.count; i++)
        std::printf("%-22s %+7d %7d\n", trace.terms[i].name, trace.terms[i].value,
                    trace.terms[i].total);
    if (trace.exit) std::printf("(returned early: %s)\n", trace.exit);
    std::printf("Evaluation: %d\n", score);
    evaluator_destroy(&eval);
    game_destroy(&game);
    return 0;
}
