#include "engine/snapshot.h"

#include <string>

#include "board/game.h"
#include "engine/replace_file.h"

namespace {

char piece_letter(int piece) {
    static const char letters[] = "PNBRQK";
    char c                      = letters[type_to_index[piece & 0x3F]];
    return (piece & BLACK_BIT) ? c + ('a' - 'A') : c;
}

void add_placement(std::string* text, const Board* board) {
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file_index = 0; file_index < 8; ++file_index) {
            int piece = board_piece_at(board, 8 * rank + file_index);
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty) *text += char('0' + empty);
            empty = 0;
            *text += piece_letter(piece);
        }
        if (empty) *text += char('0' + empty);
        if (rank) *text += '/';
    }
}

} // namespace

std::string position_snapshot_text(const Game* game) {
    const Board* board = game->current_board;
    std::string text;
    add_placement(&text, board);
    text += game->side_to_move ? " b" : " w";
    // Castling is written as KQkq whatever the rights; the other fields describe the board.
    text += " KQkq";
    text += board->ep_square ? std::string(" ") + square_name[board->ep_square & 63] : " -";
    text += '\n';
    return text;
}

// Failures leave the old file and are not reported: the engine plays on without it.
void write_position_snapshot(const Game* game, const char* file_name) {
    replace_file(file_name, position_snapshot_text(game));
}
