// position startpos|fen ... [moves ...]: rebuilds the game and writes the snapshot.
#include "engine/position.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/make_move.h"
#include "engine/game_state.h"
#include "engine/snapshot.h"
#include "engine/uci.h"
#include "movegen/movegen.h"

namespace {

const char* const SNAPSHOT_FILE = "uci_next.epd";

const char* skip_spaces(const char* p) {
    while (*p == ' ')
        ++p;
    return p;
}

void set_start_position(GameState* state) {
    state->ply_count     = 0;
    state->current_board = state->board_history;
    state->side_to_move  = 0;
    setup_start_position(state->current_board);
}

// Square of a two-character name, or -1; never looks past a terminator.
int square_at(const char* p) {
    if (p[0] < 'a' || p[0] > 'h') return -1;
    if (p[1] < '1' || p[1] > '8') return -1;
    return (p[0] - 'a') + 8 * (p[1] - '1');
}

void list_moves_on_stderr(const MoveList* list) {
    char text[16];
    for (int i = 0; i < list->count; ++i)
        std::fprintf(stderr, "%s ", move_text(list->moves[i].word0, list->moves[i].word1, text));
    std::fprintf(stderr, "\n");
}

int promotion_letter_type(char c) {
    switch (c) {
    case 'b':
        return BISHOP;
    case 'n':
        return KNIGHT;
    case 'q':
        return QUEEN;
    case 'r':
        return ROOK;
    default:
        return 0;
    }
}

// Reads and plays one move; returns the text after it, or null when the list must stop.
const char* play_next(GameState* state, const char* p) {
    MoveList list;
    generate_all(&list, state->current_board, state->side_to_move);
    int from  = square_at(p);
    int to    = from < 0 ? -1 : square_at(p + 2);
    int index = to < 0 ? -1 : find_move(&list, from, to);
    if (index < 0) {
        list_moves_on_stderr(&list);
        return nullptr;
    }
    Move move = list.moves[index];
    p += 4;
    if (move_is_promotion(move)) {
        if (int type = promotion_letter_type(*p))
            move.word1 = (move.word1 & ~0xFFu) | type | (state->side_to_move & BLACK_BIT);
        if (*p) ++p;
    }
    make_move(state, move);
    return p;
}

} // namespace

void apply_move_list(GameState* state, const char* text) {
    while (state->ply_count > 0)
        take_back(state);
    std::memset(state->repetition_counts, 0, sizeof(state->repetition_counts));
    state->repetition_counts[state->current_board->hash_key & 0xFFFF] = 1;
    for (const char* p = text; p;) {
        p = skip_spaces(p);
        if (!*p) break;
        // Longer games would leave no room for the search line in the history.
        if (state->ply_count >= MAX_GAME_PLIES) {
            std::fprintf(stderr, "game longer than %d plies: later moves ignored\n",
                         MAX_GAME_PLIES);
            break;
        }
        p = play_next(state, p);
    }
    write_position_snapshot(state, SNAPSHOT_FILE);
}

void position_command(UciSession* session, const char* line) {
    const char* space = std::strchr(line, ' ');
    GameState* state  = session_game(session);
    if (!space) return;
    const char* argument = skip_spaces(space);
    const char* moves_from;
    if (!std::strncmp(argument, "startpos", 8)) {
        moves_from = argument;
    } else if (!std::strncmp(argument, "fen", 3)) {
        // The FEN starts one character after the keyword, unless the line ends there.
        moves_from = argument[3] ? argument + 4 : argument + 3;
    } else {
        return;
    }
    const char* moves = std::strstr(moves_from, "moves");
    if (moves_from == argument) {
        set_start_position(state);
    } else {
        // A FEN without its castling or en-passant field must not take them from the moves.
        std::string fen(moves_from, moves ? moves : moves_from + std::strlen(moves_from));
        read_fen(state, fen.c_str());
    }
    apply_move_list(state, moves && moves[5] ? moves + 6 : nullptr);
}
