// Move texts (long and short algebraic, UCI coordinates) and lookup by squares.
#include <cstdio>

#include "board/board.h"
#include "board/move.h"

const char* const square_name[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
};

namespace {

constexpr int TEXT_SIZE = 15;             // longest valid text is 14 characters
thread_local char text_buffer[TEXT_SIZE]; // for callers that pass no buffer of their own

// A text of at most two characters, returned by value so no buffer is shared.
struct ShortText {
    char text[3];
};

// Algebraic names pieces and promotions by white's letters, whatever their colour, and
// leaves pawns unnamed.
ShortText piece_text(int type) {
    type &= 0x3F;
    return {{type == PAWN ? '\0' : piece_letter(type), 0}};
}

ShortText suffix(Move m) {
    if (move_is_promotion(m)) return piece_text(move_promotion(m));
    return move_victim_square(m) != move_to(m) ? ShortText{"ep"} : ShortText{""};
}

// Returns the castling text, or null when the move is not a castling or the null move.
const char* special_text(Move m) {
    if (move_is_null(m)) return "...";
    if (move_is_castle(m)) return square_file(move_to(m)) == 6 ? "O-O" : "O-O-O";
    return nullptr;
}

// Square names of fields read from a word; masking keeps a corrupt word inside the table.
const char* name_of(int square) { return square_name[square & 63]; }

} // namespace

const char* move_text(uint32_t word0, uint32_t word1, char* buffer) {
    Move m    = {word0, word1};
    char* out = buffer ? buffer : text_buffer;
    if (const char* special = special_text(m)) {
        std::snprintf(out, TEXT_SIZE, "%s", special);
        return out;
    }
    std::snprintf(out, TEXT_SIZE, "%s%2s%s%2s%s", piece_text(move_piece(m)).text,
                  name_of(move_from(m)), move_is_capture(m) ? "x" : "-", name_of(move_to(m)),
                  suffix(m).text);
    return out;
}

static void disambiguator(Move m, const MoveList* list, char* out) {
    out[0] = out[1] = 0;
    if (move_is_pawn(m)) {
        if (move_is_capture(m)) out[0] = 'a' + square_file(move_from(m));
        return;
    }
    if (!list) return;
    int same_target = 0, same_file = 0;
    for (int i = 0; i < list->count && i < MAX_MOVES; ++i) {
        Move other = list->moves[i];
        if ((other.word0 & 0xFF) != (m.word0 & 0xFF) || move_to(other) != move_to(m)) continue;
        ++same_target;
        if (square_file(move_from(other)) == square_file(move_from(m))) ++same_file;
    }
    if (same_target <= 1) return;
    out[0] = same_file == 1 ? 'a' + square_file(move_from(m)) : '1' + square_rank(move_from(m));
}

const char* move_san(uint32_t word0, uint32_t word1, const MoveList* list, char* buffer) {
    Move m    = {word0, word1};
    char* out = buffer ? buffer : text_buffer;
    if (const char* special = special_text(m)) {
        std::snprintf(out, TEXT_SIZE, "%s", special);
        return out;
    }
    char extra[2];
    disambiguator(m, list, extra);
    std::snprintf(out, TEXT_SIZE, "%s%s%s%s%s", piece_text(move_piece(m)).text, extra,
                  move_is_capture(m) ? "x" : "", name_of(move_to(m)), suffix(m).text);
    return out;
}

int find_move(const MoveList* list, int from, int to, MoveNotation notation) {
    if (!list) return -1;
    for (int i = 0; i < list->count && i < MAX_MOVES; ++i)
        if (move_from(list->moves[i]) == from && move_uci_to(list->moves[i], notation) == to)
            return i;
    return -1;
}

const char* move_uci(Move m, char* buffer, MoveNotation notation) {
    if (move_is_null(m)) {
        std::snprintf(buffer, 6, "0000");
        return buffer;
    }
    // UCI spells promotions in lower case, as FEN spells black's pieces.
    char promotion[2] = {0, 0};
    if (move_is_promotion(m)) promotion[0] = piece_letter(move_promotion(m) | BLACK_BIT);
    std::snprintf(buffer, 6, "%s%s%s", name_of(move_from(m)), name_of(move_uci_to(m, notation)),
                  promotion);
    return buffer;
}
