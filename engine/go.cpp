// go [ponder|infinite|movetime|movestogo|wtime|btime|winc|binc|mate|depth|nodes N]
// [searchmoves m1 m2 ...]: search, then bestmove.
#include "engine/go.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "board/make_move.h"
#include "engine/game_state.h"
#include "engine/input_lines.h"
#include "engine/read_number.h"
#include "engine/search_control.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace {

constexpr int DEFAULT_DEPTH_LIMIT      = 60;
constexpr int32_t DEFAULT_MOVE_TIME_MS = 5000;

// The number one character after the keyword; false when the keyword is absent or the
// line ends with it (reading on would pass the end of the line).
bool keyword_number(const char* line, const char* keyword, int32_t* value) {
    const char* end = after_keyword(line, keyword);
    return end && *end && read_int32(end + 1, value);
}

bool has_keyword(const char* line, const char* keyword) { return std::strstr(line, keyword); }

bool keyword_int64(const char* line, const char* keyword, int64_t* value) {
    const char* end = after_keyword(line, keyword);
    return end && *end && read_number(end + 1, value);
}

// The keyword table of the go command, later rows winning. True when a depth or mate
// count was read.
bool read_parameters(GameState* state, const char* line, int* depth_limit) {
    int32_t n;
    if (has_keyword(line, "movetime")) {
        n = DEFAULT_MOVE_TIME_MS;
        keyword_number(line, "movetime", &n);
        set_fixed_move_time(state, n);
    }
    keyword_number(line, "movestogo", &state->moves_to_go);
    if (has_keyword(line, "infinite")) clear_stop_test(state);
    if (has_keyword(line, "wtime")) {
        keyword_number(line, "wtime", &state->white_time);
        set_clock_mode(state);
    }
    if (has_keyword(line, "btime")) {
        keyword_number(line, "btime", &state->black_time);
        set_clock_mode(state);
    }
    keyword_number(line, "winc", &state->white_increment);
    keyword_number(line, "binc", &state->black_increment);
    // A mate count is a limit of its own (go_root_limits reads it), not a depth.
    bool limit_read = false;
    if (has_keyword(line, "mate")) {
        limit_read = keyword_number(line, "mate", &n);
        clear_stop_test(state);
    }
    if (has_keyword(line, "depth")) {
        if (keyword_number(line, "depth", &n)) {
            *depth_limit = n;
            limit_read   = true;
        }
        clear_stop_test(state);
    }
    return limit_read;
}

bool is_go_keyword(const std::string& token) {
    static const char* const keywords[] = {"ponder", "movetime", "movestogo", "infinite",
                                           "wtime",  "btime",    "winc",      "binc",
                                           "mate",   "depth",    "nodes",     "searchmoves"};
    for (const char* keyword : keywords)
        if (token == keyword) return true;
    return false;
}

// The moves named after "searchmoves", up to the next keyword; a text that names no move
// of the position is skipped (the root drops the illegal ones).
int read_searchmoves(GameState* state, const char* line, Move* out) {
    const char* start = after_keyword(line, "searchmoves");
    if (!start) return 0;
    MoveList list;
    generate_all(&list, state->current_board, state->side_to_move);
    int count = 0;
    std::istringstream tokens(start);
    for (std::string token; tokens >> token && !is_go_keyword(token);) {
        for (int i = 0; i < list.count; ++i) {
            char text[6];
            if (token != move_uci(list.moves[i], text)) continue;
            if (std::find(out, out + count, list.moves[i]) == out + count)
                out[count++] = list.moves[i];
            break;
        }
    }
    return count;
}

// A search that a clock or a move time limits (also from a ponderhit on).
bool timed_search(const GameState* state, const SearchControl& control) {
    if (control.pondering) return control.hit_time_test || control.hit_fixed_move_time;
    return state->stop_test || state->fixed_move_time;
}

Move first_legal_move(GameState* state) {
    MoveList list;
    generate_all(&list, state->current_board, state->side_to_move);
    for (int i = 0; i < list.count; ++i)
        if (move_is_legal(state, list.moves[i])) return list.moves[i];
    return NULL_MOVE;
}

// Only a legal reply is worth naming; generated forms are compared (captured field 0).
bool ponder_is_legal(GameState* state, Move ponder) {
    if (move_is_null(ponder)) return false;
    MoveList list;
    generate_all(&list, state->current_board, state->side_to_move);
    Move wanted = move_generated(ponder);
    for (int i = 0; i < list.count; ++i)
        if (list.moves[i] == wanted) return move_is_legal(state, list.moves[i]);
    return false;
}

// The move the game continues with: the root's choice, or, if it played nothing, any
// legal move (none only when the side to move has none).
Move chosen_move(GameState* state, const RootLimits& limits) {
    int32_t before = state->ply_count;
    // At the very end of the history there is no room for a search line.
    if (before < MAX_GAME_PLIES && search_root(state, limits) &&
        state->ply_count == before + 1)
        return state->move_history[before];
    state->ponder_move = NULL_MOVE;
    Move move          = first_legal_move(state);
    if (!move_is_null(move) && state->ply_count + 1 < state->history_capacity)
        make_move(state, move);
    return move;
}

} // namespace

void bestmove_line(GameState* state, Move best, char* out, size_t size) {
    char best_text[6], ponder_text[6];
    move_uci(best, best_text);
    if (!move_is_null(best) && ponder_is_legal(state, state->ponder_move))
        std::snprintf(out, size, "bestmove %s ponder %s\n", best_text,
                      move_uci(state->ponder_move, ponder_text));
    else
        std::snprintf(out, size, "bestmove %s\n", best_text);
}

void go_parameters(GameState* state, const char* line, int* depth_limit, SearchControl* control) {
    *depth_limit = DEFAULT_DEPTH_LIMIT;
    set_fixed_move_time(state, DEFAULT_MOVE_TIME_MS);
    state->white_increment = state->black_increment = state->moves_to_go = 0;
    bool limit_read = read_parameters(state, line, depth_limit);

    control->node_limit = NO_NODE_LIMIT;
    int64_t nodes;
    if (keyword_int64(line, "nodes", &nodes)) {
        control->node_limit = nodes < 0 ? 0 : nodes;
        limit_read          = true;
    }
    // A search with a limit of its own, and an infinite one, is not cut by the default time.
    control->infinite = has_keyword(line, "infinite");
    bool time_given =
        has_keyword(line, "movetime") || has_keyword(line, "wtime") || has_keyword(line, "btime");
    if (control->infinite || (limit_read && !time_given)) {
        clear_stop_test(state);
        state->fixed_move_time = 0;
    }
    // The line's time mode waits for the ponderhit; until then only stop ends the search.
    control->pondering = has_keyword(line, "ponder");
    if (control->pondering) {
        control->hit_time_test       = state->stop_test;
        control->hit_fixed_move_time = state->fixed_move_time;
        clear_stop_test(state);
        state->fixed_move_time = 0;
    }
    control->until_stop = control->infinite || control->pondering;
}

void go_root_limits(GameState* state, const char* line, int lines, RootLimits* limits) {
    int32_t mate = 0;
    if (keyword_number(line, "mate", &mate)) limits->mate_moves = mate > 0 ? mate : 0;
    limits->lines            = lines;
    limits->searchmove_count = read_searchmoves(state, line, limits->searchmoves);
}

void go_command(UciSession* session, const char* line) {
    GameState* state        = session_game(session);
    state->move_overhead_ms = session->move_overhead_ms;
    SearchControl control   = {};
    control.session         = session;
    control.input           = standard_input();
    RootLimits limits;
    go_parameters(state, line, &limits.depth, &control);
    go_root_limits(state, line, session->multipv, &limits);
    // Only a clock makes the lone legal move worth playing at once, and only when the GUI
    // did not ask about particular moves.
    limits.instant_single_reply = limits.searchmove_count == 0 && timed_search(state, control);

    const int32_t position_plies = state->ply_count;
    node_limit                   = control.node_limit;
    search_control_begin(&control, state);
    Move best = chosen_move(state, limits);
    search_control_wait(&control, state);
    search_control_end(&control, state);
    node_limit = NO_NODE_LIMIT;

    char text[BESTMOVE_LINE_SIZE];
    bestmove_line(state, best, text, sizeof(text));
    // The game stays at the position the GUI set: the next go searches it again.
    while (state->ply_count > position_plies)
        take_back(state);
    std::fputs(text, stdout);
}
