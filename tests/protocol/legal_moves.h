// Legal moves in UCI text, computed with the engine's own library, to check bestmove lines.
#pragma once

#include <set>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/make_move.h"
#include "engine/game_state.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "movegen/tables.h"

inline std::set<std::string> legal_moves(const std::string& fen, const std::string& moves = "") {
    init_tables();
    GameState* state = game_state_create();
    game_state_set_table_size(state, 1);
    game_state_init(state);
    read_fen(state, fen.c_str());
    auto legal = [&](std::set<std::string>* out) {
        MoveList list;
        generate_all(&list, state->current_board, state->side_to_move);
        for (int i = 0; i < list.count; ++i) {
            char text[6];
            if (move_is_legal(state, list.moves[i])) out->insert(move_uci(list.moves[i], text));
        }
    };
    std::istringstream tokens(moves);
    for (std::string token; tokens >> token;) {
        MoveList list;
        generate_all(&list, state->current_board, state->side_to_move);
        for (int i = 0; i < list.count; ++i) {
            char text[6];
            if (token == move_uci(list.moves[i], text)) {
                make_move(state, list.moves[i]);
                break;
            }
        }
    }
    std::set<std::string> result;
    legal(&result);
    game_state_destroy(state);
    return result;
}
