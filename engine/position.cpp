// position startpos|fen ... [moves ...]: rebuilds the game and writes the snapshot.
#include "engine/position.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/fen_check.h"
#include "board/game.h"
#include "board/make_move.h"
#include "engine/input_lines.h"
#include "engine/snapshot.h"
#include "engine/uci.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/worker.h"

namespace {

const char* const SNAPSHOT_FILE = "uci_next.epd";

static_assert(MAX_LINE_LENGTH / 5 < MAX_GAME_PLIES, "a position line could outgrow the history");

void set_start_position(Game* game) {
    game->ply_count     = 0;
    game->current_board = game->board_history;
    game->side_to_move  = WHITE_BIT;
    setup_start_position(game->current_board);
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

// The piece a promotion's lower-case letter names ("n", "b", "r", "q"), 0 for any other.
int promotion_type(char letter) {
    const int piece = piece_from_letter(letter);
    return piece & BLACK_BIT ? piece & PROMOTE_ALL : 0;
}

// The generated move a token of four or five characters names, or the null move.
Move token_move(const MoveList* list, std::string_view token, MoveNotation notation) {
    if (token.size() != 4 && token.size() != 5) return NULL_MOVE;
    int from  = square_at(token.data());
    int to    = from < 0 ? -1 : square_at(token.data() + 2);
    int index = to < 0 ? -1 : find_move(list, from, to, notation);
    return index < 0 ? NULL_MOVE : list->moves[index];
}

// Plays one move token; false when the list must stop there. Only a legal move is played:
// a generated move that leaves the mover's king attacked counts as unmatched.
bool play_token(Game* game, std::string_view token, MoveNotation notation) {
    MoveList list;
    generate_all(&list, game->current_board, game->side_to_move);
    Move move = token_move(&list, token, notation);
    // A promotion may name its piece; any other fifth character keeps the generated one.
    bool promotion = move_is_promotion(move);
    if (promotion && token.size() == 5) {
        if (int type = promotion_type(token[4]))
            move.word1 = (move.word1 & ~0xFFu) | type | (game->side_to_move & BLACK_BIT);
    }
    if (move_is_null(move) || !make_legal_move(game, move)) {
        list_moves_on_stderr(&list);
        return false;
    }
    // A letter after a move that promotes nothing is read as the start of a move of its own,
    // which matches nothing: the move stands and the list ends.
    if (token.size() == 5 && !promotion) {
        generate_all(&list, game->current_board, game->side_to_move);
        list_moves_on_stderr(&list);
        return false;
    }
    return true;
}

} // namespace

void apply_move_list(Game* game, const TokenList& moves, size_t first, MoveNotation notation) {
    while (game->ply_count > 0)
        take_back(game);
    std::memset(game->repetition_counts, 0, sizeof(game->repetition_counts));
    game_repetition_slot(game, game->current_board->hash_key) = 1;
    for (size_t i = first; i < moves.size(); ++i) {
        // Unreachable from the protocol (a line holds fewer moves), kept as the history's guard.
        if (game->ply_count >= MAX_GAME_PLIES) {
            std::fprintf(stderr, "game longer than %d plies: later moves ignored\n",
                         MAX_GAME_PLIES);
            break;
        }
        if (!play_token(game, moves[i], notation)) break;
    }
    write_position_snapshot(game, SNAPSHOT_FILE, notation);
}

// position startpos|fen <FEN> [moves <move>...]; any other argument, or a FEN that is refused,
// leaves the game alone.
void position_command(UciSession* session, const TokenList& tokens) {
    Game* game = &session_worker(session)->game;
    if (tokens.size() < 2) return;
    size_t moves = find_token(tokens, "moves", 2);
    if (tokens[1] == "startpos") {
        set_start_position(game);
    } else if (tokens[1] == "fen") {
        // The FEN ends where the move list begins, so it never reads fields from the moves.
        const std::string fen = join_tokens(tokens, 2, moves);
        // A refused FEN leaves the game, its history and the snapshot as they were.
        if (std::string reason = fen_refusal(fen.c_str()); !reason.empty()) {
            uci_print("info string position refused: %s\n", reason.c_str());
            return;
        }
        read_fen(game, fen.c_str());
    } else {
        return;
    }
    apply_move_list(game, tokens, moves + 1, session->reporter.notation);
}
