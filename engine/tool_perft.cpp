// tern perft [--make] "<FEN>" <depth>: legal leaf counts per root move, for checking the
// generator. The last ply is counted from the move list; --make makes every leaf instead,
// as the searches do, which checks make_move to the end.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/fen_check.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "engine/dev_tools.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace {

constexpr int MAX_PERFT_DEPTH = 20; // far beyond anything that finishes

int usage(const char* reason) {
    std::fprintf(stderr,
                 "tern perft: %s\nusage: tern perft [--make] \"<FEN>\" <depth>   (depth 0-%d)\n",
                 reason, MAX_PERFT_DEPTH);
    return 2;
}

bool parse_depth(const char* text, int* depth) {
    char* end  = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end || value < 0 || value > MAX_PERFT_DEPTH) return false;
    *depth = int(value);
    return true;
}

void open_game(Game* game, const char* fen) {
    game_init(game);
    read_fen(game, fen);
    // Mark a check as a played position would have it, so the root generates evasions.
    Board* board    = game->current_board;
    board->in_check = uint8_t(king_attacked(board, game->side_to_move));
}

} // namespace

int tool_perft(int argc, char** argv) {
    const bool make_leaves = argc >= 1 && !std::strcmp(argv[0], "--make");
    if (make_leaves) --argc, ++argv;
    if (argc != 2) return usage("expected a FEN and a depth");
    int depth;
    if (!parse_depth(argv[1], &depth)) return usage("depth must be a whole number in range");
    init_tables(); // the refusal tests for check
    if (std::string reason = fen_refusal(argv[0]); !reason.empty()) return usage(reason.c_str());
    Game game_record;
    Game* game = &game_record;
    open_game(game, argv[0]);
    ColourBit mover = game->side_to_move;

    auto start     = std::chrono::steady_clock::now();
    uint64_t total = depth == 0 ? 1 : 0;
    MoveList list;
    generate_all(&list, game->current_board, mover);
    for (int i = 0; depth > 0 && i < list.count; ++i) {
        make_move(game, list.moves[i]);
        if (!king_attacked(game->current_board, mover)) {
            uint64_t leaves = make_leaves ? perft_make(game, depth - 1) : perft(game, depth - 1);
            char text[8];
            std::printf("%s: %" PRIu64 "\n", move_uci(list.moves[i], text), leaves);
            total += leaves;
        }
        take_back(game);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Nodes searched: %" PRIu64 "\n", total);
    std::printf("Time: %.0f ms\n", seconds * 1000);
    std::printf("Nodes/second: %.0f\n", seconds > 0 ? total / seconds : 0.0);
    game_destroy(game);
    return 0;
}
