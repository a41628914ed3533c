// go [ponder|infinite|movetime|movestogo|wtime|btime|winc|binc|mate|depth|nodes N]
// [searchmoves m1 m2 ...]: search, then bestmove.
#include "engine/go.h"

#include <algorithm>
#include <cstdio>

#include "board/make_move.h"
#include "engine/book_play.h"
#include "engine/input_lines.h"
#include "engine/options.h"
#include "engine/pool.h"
#include "engine/read_number.h"
#include "engine/search_control.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/table_root.h"
#include "search/worker.h"

namespace {

constexpr int DEFAULT_DEPTH_LIMIT      = 60;
constexpr int32_t DEFAULT_MOVE_TIME_MS = 5000;

enum class GoField {
    WTIME,
    BTIME,
    WINC,
    BINC,
    MOVESTOGO,
    MOVETIME,
    DEPTH,
    MATE,
    NODES,
    INFINITE,
    PONDER,
    SEARCHMOVES,
};

struct GoKeyword {
    std::string_view word;
    GoField field;
    bool takes_number;
};

const GoKeyword GO_KEYWORDS[] = {
    {"wtime", GoField::WTIME, true},         {"btime", GoField::BTIME, true},
    {"winc", GoField::WINC, true},           {"binc", GoField::BINC, true},
    {"movestogo", GoField::MOVESTOGO, true}, {"movetime", GoField::MOVETIME, true},
    {"depth", GoField::DEPTH, true},         {"mate", GoField::MATE, true},
    {"nodes", GoField::NODES, true},         {"infinite", GoField::INFINITE, false},
    {"ponder", GoField::PONDER, false},      {"searchmoves", GoField::SEARCHMOVES, false},
};

const GoKeyword* go_keyword(std::string_view token) {
    for (const GoKeyword& keyword : GO_KEYWORDS)
        if (token == keyword.word) return &keyword;
    return nullptr;
}

int32_t int32_of(int64_t n) {
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

// Records field with its number n (flags ignore it).
void set_field(GoLimits* limits, GoField field, int64_t n) {
    switch (field) {
    case GoField::WTIME:
    case GoField::BTIME: {
        int colour               = field == GoField::BTIME;
        limits->time[colour]     = int32_of(n);
        limits->has_time[colour] = true;
        break;
    }
    case GoField::WINC:
        limits->increment[0] = int32_of(n);
        break;
    case GoField::BINC:
        limits->increment[1] = int32_of(n);
        break;
    case GoField::MOVESTOGO:
        limits->moves_to_go = int32_of(n);
        break;
    case GoField::MOVETIME:
        limits->move_time     = int32_of(n);
        limits->has_move_time = true;
        break;
    case GoField::DEPTH:
        limits->depth     = int32_of(n);
        limits->has_depth = true;
        break;
    case GoField::MATE:
        limits->mate     = int32_of(n);
        limits->has_mate = true;
        break;
    case GoField::NODES:
        limits->nodes     = n < 0 ? 0 : n;
        limits->has_nodes = true;
        break;
    case GoField::INFINITE:
        limits->infinite = true;
        break;
    case GoField::PONDER:
        limits->ponder = true;
        break;
    case GoField::SEARCHMOVES: // its move texts are read by go_limits
        break;
    }
}

// The time mode of the line: a clock whenever one is given (a movetime then caps the move),
// else a movetime, else no time at all when the line sets a limit of its own, else the
// default time.
void set_time_mode(SearchWorker* worker, const GoLimits& limits) {
    if (limits.infinite) {
        clear_stop_test(worker);
        worker_time(worker)->fixed_move_time = 0;
        return;
    }
    // 0 stands for no movetime, so the shortest one is 1 ms.
    int32_t move_time = limits.move_time < 1 ? 1 : limits.move_time;
    if (limits.has_time[0] || limits.has_time[1]) {
        set_clock_mode(worker);
        if (limits.has_move_time) worker_time(worker)->fixed_move_time = move_time;
    } else if (limits.has_move_time) {
        set_fixed_move_time(worker, move_time);
    } else if (limits.has_depth || limits.has_mate || limits.has_nodes) {
        clear_stop_test(worker);
        worker_time(worker)->fixed_move_time = 0;
    } else {
        set_fixed_move_time(worker, DEFAULT_MOVE_TIME_MS);
    }
}

// The moves of the position named by the searchmoves texts; a text that names no move is
// skipped (the root drops the illegal ones).
int match_searchmoves(SearchWorker* worker, const std::vector<std::string>& texts, Move* out) {
    MoveList list;
    generate_all(&list, worker->game.current_board, worker->game.side_to_move);
    int count = 0;
    for (const std::string& text : texts) {
        for (int i = 0; i < list.count; ++i) {
            char name[6];
            if (text != move_uci(list.moves[i], name, worker->main->reporter.notation)) continue;
            if (std::find(out, out + count, list.moves[i]) == out + count)
                out[count++] = list.moves[i];
            break;
        }
    }
    return count;
}

// A search that a clock or a move time limits (also from a ponderhit on).
bool timed_search(const SearchWorker* worker, const SearchControl& control) {
    if (control.pondering) return control.hit_mode != TimeMode::NONE || control.hit_fixed_move_time;
    return worker_time(worker)->mode != TimeMode::NONE || worker_time(worker)->fixed_move_time;
}

Move first_legal_move(SearchWorker* worker) {
    MoveList list;
    generate_all(&list, worker->game.current_board, worker->game.side_to_move);
    for (int i = 0; i < list.count; ++i)
        if (move_is_legal(&worker->game, list.moves[i])) return list.moves[i];
    return NULL_MOVE;
}

// Only a legal reply is worth naming; generated forms are compared (captured field 0).
bool ponder_is_legal(SearchWorker* worker, Move ponder) {
    if (move_is_null(ponder) || !make_move_if_legal(&worker->game, move_generated(ponder)))
        return false;
    take_back(&worker->game);
    return true;
}

// The move the game continues with: the root's choice, or, if it played nothing, any
// legal move (none only when the side to move has none).
Move chosen_move(SearchWorker* worker, const RootLimits& limits) {
    int32_t before = worker->game.ply_count;
    // At the very end of the history there is no room for a search line.
    if (before < MAX_GAME_PLIES && search_root(worker, limits) &&
        worker->game.ply_count == before + 1)
        return worker->game.move_history[before];
    worker->main->ponder_move = NULL_MOVE;
    Move move                 = first_legal_move(worker);
    if (!move_is_null(move) && worker->game.ply_count + 1 < worker->game.history_capacity)
        make_move(&worker->game, move);
    return move;
}

// A clock's whole milliseconds, except that a fraction of one that is not 0 ("0.4") counts as
// one, signed: such a clock is running out, not the 0 of an untimed game.
int64_t clock_ms(std::string_view token, int64_t whole) {
    if (whole != 0) return whole;
    size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
    while (i < token.size() && token[i] == '0')
        ++i;
    if (i < token.size() && token[i] == '.') ++i;
    while (i < token.size() && token[i] == '0')
        ++i;
    if (i == token.size() || token[i] < '1' || token[i] > '9') return 0;
    return token[0] == '-' ? -1 : 1;
}

// Clocks that are all 0 with no increment are how some GUIs mark an untimed game: they set
// no clock, and the line's other limits decide (as a bare go, the default time). A 0 beside
// a running clock, or with an increment, is a clock that has run out: it binds.
void drop_untimed_clocks(GoLimits* limits) {
    bool running = limits->increment[0] != 0 || limits->increment[1] != 0;
    for (int colour = 0; colour < 2; ++colour)
        running = running || (limits->has_time[colour] && limits->time[colour] != 0);
    if (!running) limits->has_time[0] = limits->has_time[1] = false;
}

} // namespace

GoLimits go_limits(const TokenList& tokens) {
    GoLimits limits = {};
    for (size_t i = 1; i < tokens.size(); ++i) {
        const GoKeyword* keyword = go_keyword(tokens[i]);
        if (!keyword) continue;
        int64_t n = 0;
        if (keyword->field == GoField::SEARCHMOVES) {
            while (i + 1 < tokens.size() && !go_keyword(tokens[i + 1]))
                limits.searchmoves.emplace_back(tokens[++i]);
        } else if (!keyword->takes_number) {
            set_field(&limits, keyword->field, 0);
        } else if (i + 1 < tokens.size() && read_number(tokens[i + 1], &n)) {
            if (keyword->field == GoField::WTIME || keyword->field == GoField::BTIME)
                n = clock_ms(tokens[i + 1], n);
            set_field(&limits, keyword->field, n);
            ++i;
        } else if (keyword->field == GoField::MOVETIME) {
            set_field(&limits, keyword->field, DEFAULT_MOVE_TIME_MS);
        }
    }
    drop_untimed_clocks(&limits);
    return limits;
}

void go_parameters(SearchWorker* worker, const GoLimits& limits, int* depth_limit,
                   SearchControl* control) {
    worker_time(worker)->white_time      = limits.time[0];
    worker_time(worker)->black_time      = limits.time[1];
    worker_time(worker)->white_increment = limits.increment[0];
    worker_time(worker)->black_increment = limits.increment[1];
    worker_time(worker)->moves_to_go     = limits.moves_to_go;
    set_time_mode(worker, limits);
    // A mate count is a limit of its own (go_root_limits reads it), not a depth.
    *depth_limit        = limits.has_depth ? limits.depth : DEFAULT_DEPTH_LIMIT;
    control->node_limit = limits.has_nodes ? limits.nodes : NO_NODE_LIMIT;
    control->infinite   = limits.infinite;
    // The line's time mode waits for the ponderhit; until then only stop ends the search.
    control->pondering = limits.ponder;
    if (control->pondering) {
        control->hit_mode            = worker_time(worker)->mode;
        control->hit_fixed_move_time = worker_time(worker)->fixed_move_time;
        clear_stop_test(worker);
        worker_time(worker)->fixed_move_time = 0;
    }
    control->until_stop = control->infinite || control->pondering;
}

void bestmove_line(SearchWorker* worker, Move best, char* out, size_t size) {
    char best_text[6], ponder_text[6];
    const MoveNotation notation = worker->main->reporter.notation;
    move_uci(best, best_text, notation);
    if (!move_is_null(best) && ponder_is_legal(worker, worker->main->ponder_move))
        std::snprintf(out, size, "bestmove %s ponder %s\n", best_text,
                      move_uci(worker->main->ponder_move, ponder_text, notation));
    else
        std::snprintf(out, size, "bestmove %s\n", best_text);
}

void go_root_limits(SearchWorker* worker, const GoLimits& go, int lines, RootLimits* limits) {
    limits->mate_moves = go.has_mate && go.mate > 0 ? go.mate : 0;
    limits->lines      = lines;
    // Analysis goes on past a mate, so that the other lines get theirs too; a search that
    // has to answer in time or at a depth ends there.
    const bool bounded       = go.has_depth || go.has_time[0] || go.has_time[1] || go.has_move_time;
    limits->stop_at_mate     = !go.infinite && (lines <= 1 || bounded);
    limits->searchmove_count = match_searchmoves(worker, go.searchmoves, limits->searchmoves);
}

void go_command(UciSession* session, const TokenList& tokens) {
    const GoLimits go = go_limits(tokens);
    if (book_go(session, go)) {
        line_reader_drop_after_end(standard_input());
        return;
    }
    SearchWorker* worker                  = session_worker(session);
    worker_time(worker)->move_overhead_ms = session->move_overhead_ms;
    SearchControl control                 = {};
    control.session                       = session;
    control.input                         = standard_input();
    RootLimits limits;
    go_parameters(worker, go, &limits.depth, &control);
    go_root_limits(worker, go, session->multipv, &limits);
    // Only a clock makes the lone legal move worth playing at once, and only when the GUI
    // did not ask about particular moves.
    limits.instant_single_reply = limits.searchmove_count == 0 && timed_search(worker, control);
    // At a root the endgame tables hold, only their best moves are searched (on a clock, a
    // lone one is played at once).
    worker->tables = session_table_probing(session);
    table_root_restrict(&worker->game, worker->tables, &limits);
    // Analysis (infinite, or the hunt for a mate) shows the real search and its real move.
    if (!go.infinite && !go.has_mate) limits.skill = options_skill(session);

    const int32_t position_plies = worker->game.ply_count;
    // The GUI's clock runs from the moment it sent the line, however long it waited here.
    worker->main->go.line_read_us = line_reader_taken_read_us(control.input);
    search_control_begin(&control, worker);
    pool_start(session->pool, worker, limits, control.node_limit);
    Move best = chosen_move(worker, limits);
    pool_stop(session->pool);
    search_control_wait(&control, worker);
    search_control_end(&control, worker);
    worker->main->go.line_read_us = 0;

    char text[BESTMOVE_LINE_SIZE];
    bestmove_line(worker, best, text, sizeof(text));
    // The game stays at the position the GUI set: the next go searches it again.
    while (worker->game.ply_count > position_plies)
        take_back(&worker->game);
    if (!control.quit) uci_print("%s", text); // the quit line ends the command loop next
    // The answer goes out before the helpers are joined: one that waits for a core of a
    // busy machine to see its stop flag must not cost the clock.
    pool_join(session->pool, worker);
    // The command loop then ends right after this answer if the input has ended.
    line_reader_drop_after_end(control.input);
}
