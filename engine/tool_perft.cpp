// tern perft [--make] "<FEN>" <depth>: legal leaf counts per root move, for checking the
// generator. The last ply is counted from the move list; --make makes every leaf instead,
// as the searches do, which checks make_move to the end.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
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

// Eight ranks of eight squares, known letters, one king each, no pawn on a back rank.
bool placement_ok(const char* p, const char** rest) {
    int rank = 7, file = 0, kings[2] = {0, 0};
    for (; *p && *p != ' '; ++p) {
        if (*p == '/') {
            if (file != 8 || rank == 0) return false;
            --rank, file = 0;
        } else if (*p >= '1' && *p <= '8') {
            file += *p - '0';
        } else if (piece_from_letter(*p)) {
            if ((*p == 'P' || *p == 'p') && (rank == 0 || rank == 7)) return false;
            if (*p == 'K') ++kings[0];
            if (*p == 'k') ++kings[1];
            ++file;
        } else {
            return false;
        }
        if (file > 8) return false;
    }
    *rest = p;
    return rank == 0 && file == 8 && kings[0] == 1 && kings[1] == 1;
}

const char* next_field(const char* p, char* field, size_t size) {
    while (*p == ' ')
        ++p;
    size_t n = 0;
    for (; *p && *p != ' '; ++p)
        if (n + 1 < size) field[n++] = *p;
    field[n] = 0;
    return p;
}

// Placement and side are required; castling and en passant fields are checked when present.
bool fen_ok(const char* fen) {
    const char* p = fen;
    while (*p == ' ')
        ++p;
    if (!placement_ok(p, &p)) return false;
    char side[8], castling[8], ep[8];
    p = next_field(p, side, sizeof side);
    p = next_field(p, castling, sizeof castling);
    next_field(p, ep, sizeof ep);
    if (std::strcmp(side, "w") && std::strcmp(side, "b")) return false;
    if (*castling && std::strcmp(castling, "-") &&
        std::strspn(castling, "KQkq") != std::strlen(castling))
        return false;
    if (*ep && std::strcmp(ep, "-") &&
        (std::strlen(ep) != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6')))
        return false;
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
    if (!fen_ok(argv[0])) return usage("malformed FEN");
    init_tables();
    Game game_record;
    Game* game = &game_record;
    open_game(game, argv[0]);
    ColourBit mover = game->side_to_move;
    if (king_attacked(game->current_board, colour_bit_other(mover))) {
        game_destroy(game);
        return usage("the side not to move is in check");
    }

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
