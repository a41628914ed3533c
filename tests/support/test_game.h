// A game for unit tests: a real Game set up from a FEN, with helpers to play moves.
#pragma once

#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/game.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "movegen/movegen.h"

class TestGame {
  public:
    TestGame() {
        init_tables();
        game_init(state);
        set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    explicit TestGame(const char* fen) : TestGame() { set_fen(fen); }
    ~TestGame() { game_destroy(state); }
    TestGame(const TestGame&)            = delete;
    TestGame& operator=(const TestGame&) = delete;

    Board* board() { return state->current_board; }

    void set_fen(const char* fen) { read_fen(state, fen); }

    // A FEN position whose side to move may be in check, marked as a played position would be.
    void set_fen_marking_check(const char* fen) {
        set_fen(fen);
        board()->in_check = uint8_t(king_attacked(board(), state->side_to_move));
    }

    MoveList moves() {
        MoveList list;
        generate_all(&list, board(), state->side_to_move);
        return list;
    }

    // Plays the generated move with these squares (and promotion type); false if none.
    bool play(int from, int to, int promotion_type = 0) {
        MoveList list = moves();
        for (int i = 0; i < list.count; ++i) {
            Move m = list.moves[i];
            if (move_from(m) == from && move_to(m) == to &&
                (move_promotion(m) & 0x3F) == promotion_type) {
                make_move(state, m);
                return true;
            }
        }
        return false;
    }

    Game record;
    Game* state = &record;
};

inline int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// "Ng1h3", "e7e8Q", "O-O": compact text for comparing generated lists.
inline std::string short_text(Move m) {
    if (move_is_castle(m)) return (move_to(m) & 7) == 6 ? "O-O" : "O-O-O";
    std::string text;
    int piece = move_piece(m);
    if (piece != PAWN) text += piece_letter(piece);
    for (int s : {move_from(m), move_to(m)}) {
        text += char('a' + (s & 7));
        text += char('1' + (s >> 3));
    }
    if (move_promotion(m)) text += piece_letter(move_promotion(m) & 0x3F);
    if (move_victim_square(m) != move_to(m)) text += "ep";
    return text;
}

inline std::string list_text(const MoveList& list) {
    std::string text;
    for (int i = 0; i < list.count; ++i) {
        if (i) text += ' ';
        text += short_text(list.moves[i]);
    }
    return text;
}
