#include "engine/snapshot.h"

#include <cstdio>

#include "engine/game_state.h"

static char piece_letter(int piece) {
    static const char letters[] = "PNBRQK";
    char c                      = letters[type_to_index[piece & 0x3F]];
    return (piece & BLACK_BIT) ? c + ('a' - 'A') : c;
}

static void write_placement(std::FILE* file, const Board* board) {
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file_index = 0; file_index < 8; ++file_index) {
            int piece = board_piece_at(board, 8 * rank + file_index);
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty) std::fprintf(file, "%d", empty);
            empty = 0;
            std::fputc(piece_letter(piece), file);
        }
        if (empty) std::fprintf(file, "%d", empty);
        if (rank) std::fputc('/', file);
    }
}

void write_position_snapshot(const GameState* state, const char* file_name) {
    std::FILE* file = std::fopen(file_name, "w");
    if (!file) return;
    const Board* board = state->current_board;
    write_placement(file, board);
    std::fputs(state->side_to_move ? " b" : " w", file);
    // Castling is written as KQkq whatever the rights; the other fields describe the board.
    std::fputs(" KQkq", file);
    if (board->ep_square)
        std::fprintf(file, " %s", square_name[board->ep_square & 63]);
    else
        std::fputs(" -", file);
    std::fputc('\n', file);
    std::fclose(file);
}
