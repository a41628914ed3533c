// Boards for the evaluation tests, written as piece lists: "Ke1 Pb5 ke8" (upper case
// white, lower case black). Keys and material are computed from scratch.
#pragma once

#include <sstream>
#include <string>

#include "board/board.h"

inline int square_of(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

inline Board board_from(const std::string& pieces) {
    Board board;
    clear_board(&board);
    std::istringstream words(pieces);
    std::string word;
    while (words >> word) {
        int piece    = piece_from_letter(word[0]);
        int colour   = piece & BLACK_BIT ? BLACK : WHITE;
        int index    = type_to_index[piece & 0x3F];
        Bitboard bit = 1ull << square_of(word.c_str() + 1);
        board.piece_bb[index] |= bit;
        board.colour_bb[colour] |= bit;
    }
    board.hash_key = board_compute_hash(&board, WHITE_BIT);
    board.pawn_key = board_compute_pawn_key(&board);
    recount_material(&board);
    return board;
}

inline Bitboard squares(const std::string& names) {
    Bitboard set = 0;
    std::istringstream words(names);
    std::string word;
    while (words >> word)
        set |= 1ull << square_of(word.c_str());
    return set;
}
