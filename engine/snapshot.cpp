#include "engine/snapshot.h"

#include <string>

#include "board/fen.h"
#include "board/game.h"
#include "platform/replace_file.h"

std::string position_snapshot_text(const Game* game, MoveNotation notation) {
    const Board* board = game->current_board;
    std::string text   = fen_placement(board);
    text += game->side_to_move ? " b" : " w";
    text += notation == MoveNotation::CHESS960 ? " " + fen_castling(board) : " KQkq";
    text += board->ep_square ? std::string(" ") + square_name[board->ep_square & 63] : " -";
    text += '\n';
    return text;
}

// Failures leave the old file and are not reported: the engine plays on without it.
void write_position_snapshot(const Game* game, const char* file_name, MoveNotation notation) {
    replace_file(file_name, position_snapshot_text(game, notation));
}
