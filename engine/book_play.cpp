#include "engine/book_play.h"

#include "board/make_move.h"
#include "engine/book.h"
#include "engine/book_move.h"
#include "engine/go.h"
#include "engine/uci.h"
#include "search/worker.h"

namespace {

// Only a go that asks for a move to play; analysis and pondering want the search's view.
bool go_takes_book_move(const GoLimits& go) {
    return !go.infinite && !go.ponder && go.searchmoves.empty();
}

// The book's keys cannot tell Chess960 castling rights apart, so the book is for standard
// chess only.
bool book_in_play(const UciSession* session) {
    return session->own_book && session->book && book_is_open(session->book) &&
           session->reporter.notation == MoveNotation::STANDARD;
}

} // namespace

bool book_go(UciSession* session, const GoLimits& go) {
    if (!book_in_play(session) || !go_takes_book_move(go)) return false;
    SearchWorker* worker = session_worker(session);
    Game* game           = &worker->game;
    if (game->ply_count + 2 >= game->history_capacity) return false;
    const Move move =
        book_choose(session->book, game, session->book_best_move, &session->play_random);
    if (move_is_null(move)) return false;
    make_move(game, move);
    worker->main->ponder_move = book_choose(session->book, game, true, nullptr);
    char line[BESTMOVE_LINE_SIZE], text[6];
    bestmove_line(worker, move, line, sizeof(line));
    take_back(game);
    uci_print("info string book move %s\n", move_uci(move, text));
    uci_print("%s", line);
    return true;
}
