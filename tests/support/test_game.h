// A heap GameState for unit tests, with just the history arrays the board code needs.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/make_move.h"
#include "engine/game_state.h"
#include "movegen/movegen.h"
#include "movegen/tables.h"

class TestGame {
  public:
    TestGame() {
        init_tables();
        state                   = static_cast<GameState*>(std::calloc(1, sizeof(GameState)));
        state->history_capacity = HISTORY_CAPACITY;
        state->board_history    = static_cast<Board*>(std::calloc(HISTORY_CAPACITY, sizeof(Board)));
        state->move_history     = static_cast<Move*>(std::calloc(HISTORY_CAPACITY, sizeof(Move)));
        state->halfmove_clock   = static_cast<uint8_t*>(std::calloc(HISTORY_CAPACITY, 1));
        state->current_board    = state->board_history;
        setup_start_position(state->board_history);
    }
    explicit TestGame(const char* fen) : TestGame() { set_fen(fen); }
    ~TestGame() {
        std::free(state->board_history);
        std::free(state->move_history);
        std::free(state->halfmove_clock);
        std::free(state);
    }
    TestGame(const TestGame&)            = delete;
    TestGame& operator=(const TestGame&) = delete;

    Board* board() { return state->current_board; }

    // Minimal FEN placement, side, castling and ep fields for well-formed test positions.
    void set_fen(const char* fen) {
        state->ply_count     = 0;
        state->current_board = state->board_history;
        Board* b             = board();
        clear_board(b);
        const char* p = fen;
        for (int sq = 56; *p && *p != ' '; ++p) {
            if (*p == '/')
                sq -= 16;
            else if (std::isdigit(static_cast<unsigned char>(*p)))
                sq += *p - '0';
            else if (const char* at = std::strchr(pieces, std::tolower(*p)); at && *p && sq < 64) {
                int index = int(at - pieces), colour = std::islower(*p) ? 1 : 0;
                b->piece_bb[index] |= 1ull << sq;
                b->colour_bb[colour] |= 1ull << sq;
                ++sq;
            }
        }
        b->unmoved = board_occupied(b) & ~b->piece_bb[ROOK_INDEX] & ~b->piece_bb[KING_INDEX];
        while (*p == ' ')
            ++p;
        state->side_to_move = *p == 'b' ? 0x80 : 0;
        if (*p) ++p;
        while (*p == ' ')
            ++p;
        for (; *p && *p != ' '; ++p) {
            if (*p == 'K') b->unmoved |= 0x90ull;
            if (*p == 'Q') b->unmoved |= 0x11ull;
            if (*p == 'k') b->unmoved |= 0x90ull << 56;
            if (*p == 'q') b->unmoved |= 0x11ull << 56;
        }
        while (*p == ' ')
            ++p;
        if (*p && *p != '-' && p[1]) b->ep_square = uint8_t((p[0] - 'a') + 8 * (p[1] - '1'));
        recount_material(b);
        b->pawn_key = board_compute_pawn_key(b);
        b->hash_key = board_compute_hash(b, state->side_to_move);
        std::memset(state->repetition_counts, 0, sizeof(state->repetition_counts));
        state->repetition_counts[b->hash_key & 0xFFFF] = 1;
    }

    // A FEN position whose side to move may be in check, as a played position would mark it.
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

    GameState* state;

  private:
    static constexpr const char* pieces = "pnbrqk";
};

inline int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// "Ng1h3", "e7e8Q", "O-O": compact text for comparing generated lists.
inline std::string short_text(Move m) {
    static const char letters[] = " PNBRQK";
    if (move_is_castle(m)) return (move_to(m) & 7) == 6 ? "O-O" : "O-O-O";
    std::string text;
    int piece = move_piece(m);
    if (piece != PAWN) text += letters[1 + __builtin_ctz(piece)];
    for (int s : {move_from(m), move_to(m)}) {
        text += char('a' + (s & 7));
        text += char('1' + (s >> 3));
    }
    if (move_promotion(m)) text += letters[1 + __builtin_ctz(move_promotion(m) & 0x3F)];
    if (move_victim_square(m) != move_to(m)) text += "ep";
    return text;
}

inline std::string list_text(const MoveList& list) {
    std::string text;
    for (int i = 0; i < list.count; ++i)
        text += (i ? " " : "") + short_text(list.moves[i]);
    return text;
}
