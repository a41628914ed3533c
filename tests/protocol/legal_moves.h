// Legal moves in UCI text, computed with the engine's own library, to check bestmove lines.
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/worker.h"
#include "support/test_worker.h"

// Sets up fen on a fresh worker, replays moves on it, then collects the UCI text of each generated
// move that passes the legality check, so a bestmove can be looked up by its text. With no legal
// move the set is empty.
inline std::set<std::string> legal_moves(const std::string& fen, const std::string& moves = "") {
    init_tables();
    SearchWorker* worker = test_worker_create(1);
    read_fen(&worker->game, fen.c_str());
    auto legal = [&](std::set<std::string>* out) {
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        for (int i = 0; i < list.count; ++i) {
            // Room for the longest move text, a promotion such as e7e8q, and its terminating zero.
            char text[6];
            if (move_is_legal(&worker->game, list.moves[i]))
                out->insert(move_uci(list.moves[i], text));
        }
    };
    // Splitting on whitespace accepts the leading space that callers' move lists carry, as in "
    // e2e4 e7e5".
    std::istringstream tokens(moves);
    for (std::string token; tokens >> token;) {
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        for (int i = 0; i < list.count; ++i) {
            char text[6];
            // Matched by text alone, without the legality check, so moves must already be a legal
            // game.
            if (token == move_uci(list.moves[i], text)) {
                make_move(&worker->game, list.moves[i]);
                break;
            }
        }
    }
    std::set<std::string> result;
    legal(&result);
    test_worker_destroy(worker);
    return result;
}

// The moves of an info line's pv, in order; none when it has no pv.
inline std::vector<std::string> pv_of(const std::string& line) {
    std::vector<std::string> moves;
    const size_t at = line.find(" pv ");
    if (at == std::string::npos) return moves;
    std::istringstream words(line.substr(at + 4));
    for (std::string m; words >> m;)
        moves.push_back(m);
    return moves;
}

// Every move of the line is legal where it stands, from the FEN after `moves`.
inline bool line_is_legal(const std::string& fen, const std::string& moves,
                          const std::vector<std::string>& line) {
    std::string played = moves;
    for (const std::string& m : line) {
        if (!legal_moves(fen, played).count(m)) return false;
        played += (played.empty() ? "" : " ") + m;
    }
    return true;
}
inline bool line_is_legal(const std::string& fen, const std::vector<std::string>& line) {
    return line_is_legal(fen, "", line);
}
