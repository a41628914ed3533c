/*
 * Writes the board as FEN placement text, walking the squares from a8 to h1 and holding back a
 * count of empty ones until a piece or the rank's end.
 */
#include <string>

#include "board/board.h"
#include "board/fen.h"

std::string fen_placement(const Board* board) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int piece = board_piece_at(board, 8 * rank + file);
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty) text += char('0' + empty);
            empty = 0;
            text += piece_letter(piece);
        }
        if (empty) text += char('0' + empty);
        if (rank) text += '/';
    }
    return text;
}
