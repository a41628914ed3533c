/*
 * Turns what the search reports into text and hands it to the reporter's hooks: UCI lines, a log
 * and diagnostics for a human reader. A hook that is not set gets nothing. Lines made of several
 * parts are collected in a Line and sent with a single call, while fixed messages go to the hook
 * directly. Completing a reported line and following the table's moves both play on the worker's
 * own game, so they must start from the root position, and they take back what they made. The step
 * times behind the printed ratio are kept in RootMoves between reports.
 */
#include "search/output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "board/make_move.h"
#include "board/repetition.h"
#include "movegen/legality.h"
#include "search/root_moves.h"
#include "search/score.h"
#include "search/search.h"
#include "search/search_clock.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {
// One output line assembled before it goes to its hook, so a line is written at once.
struct Line {
    // Left uninitialised: it holds a string only after the first line_add, which must therefore
    // come before line_send.
    char text[4096];
    int length = 0;
};

// Appends at the end of the text and cuts off what does not fit. The attribute lets the compiler
// check the arguments against the format.
[[gnu::format(printf, 2, 3)]] void line_add(Line* line, const char* format, ...) {
    const int room = int(sizeof(line->text)) - line->length;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line->text + line->length, size_t(room), format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not the length it wrote. With room for 10, a text of
    // 15 leaves 9 characters and the terminator, so length grows by 9; the next call then finds a
    // room of 1 and adds nothing. A negative result is an error and leaves length alone.
    if (written > 0) line->length += written < room ? written : room - 1;
}

// The text goes through "%s" so that a percent sign in it is not read as a format.
void line_send(OutputHook hook, const Line& line) { hook("%s", line.text); }

long long nodes(const SearchWorker* worker) { return (long long)total_nodes(worker); }

double elapsed_seconds(const SearchWorker* worker) {
    return double(clock_us() - worker->clock.start_us) / 1e6;
}

double hundredths(int32_t score) { return score / 100.0; }

// The longest UCI move, such as e7e8q, takes six bytes with its terminator.
void add_uci_move(Line* line, Move move, MoveNotation notation) {
    char text[8];
    line_add(line, "%s", move_uci(move, text, notation));
}

const char* san(Move move, const MoveList* list, char* buffer) {
    return move_san(move.word0, move.word1, list, buffer);
}

// The line of ply `ply` from position `first` on, short algebraic without a list.
void add_line_tail(Line* line, SearchWorker* worker, int ply, int first) {
    // Callers that have already printed the first move pass 1 as `first`.
    char buffer[16];
    for (int i = first; i < worker->pv_length[ply]; ++i)
        line_add(line, "%-6s ", san(pv_entry(worker, ply, i), nullptr, buffer));
    if (worker->pv_tt_cut[ply]) line_add(line, "<H>");
}

void add_progress(Line* line, SearchWorker* worker, int depth, int32_t score, double ratio,
                  Move first, const MoveList* list) {
    char buffer[16];
    // The pair near the end splits the line's length into its main part and its extra moves: a
    // length of 12 with 4 extra prints 8 and 4.
    line_add(line, "[%2d] %+7.2f % 7.2f %8lld   (EBR = %5.2f)    %2d /%2d %-6s ", depth,
             hundredths(score), elapsed_seconds(worker), nodes(worker), ratio,
             worker->pv_length[0] - worker->pv_extra[0], worker->pv_extra[0],
             san(first, list, buffer));
}

// Duration of the step since the last report over that of the step before it.
double report_ratio(RootMoves* root) {
    // Each call closes the current step and starts the next, so it may run only once per report. A
    // step of 300 ms after one of 100 ms gives 3.00; without an earlier duration the ratio is 0.
    const int64_t now      = clock_us();
    const int64_t duration = now - root->report_us;
    const double ratio =
        root->report_duration_us > 0 ? float(duration) / float(root->report_duration_us) : 0.0;
    root->report_us          = now;
    root->report_duration_us = duration;
    return ratio;
}

// Milliseconds since the go, which a ponderhit does not reset (unlike the search clock).
int64_t report_ms(const SearchWorker* worker) {
    // Read from the main worker, so the start is the same whichever worker reports.
    return (clock_us() - worker->main->go.report_start_us) / 1000;
}

void send_uci_lines(SearchWorker* worker, int depth, const ReportLine* lines, int count) {
    // Time, speed and table filling are taken once, so that all lines of one report agree on them.
    const int64_t ms    = report_ms(worker);
    // A time of 0 ms counts as 1 to avoid dividing by zero. 50000 nodes in 200 ms give 250000
    // nodes per second.
    const long long nps = (long long)(total_nodes(worker) * 1000 / (ms > 0 ? ms : 1));
    const int hashfull  = tt_hashfull(worker->shared.table);
    for (int i = 0; i < count; ++i) {
        Line line;
        char score[SCORE_FIELD_SIZE];
        // The selective depth is never reported below the nominal depth, and multipv numbers count
        // from 1.
        line_add(&line,
                 "info depth %d seldepth %d multipv %d score %s nodes %lld nps %lld time %lld "
                 "hashfull %d",
                 depth, worker->seldepth_reached > depth ? worker->seldepth_reached : depth, i + 1,
                 score_field(lines[i].score, score), nodes(worker), nps, (long long)ms, hashfull);
        if (worker->tables.loaded)
            line_add(&line, " tbhits %lld", (long long)total_table_hits(worker));
        line_add(&line, " pv");
        for (int m = 0; m < lines[i].length; ++m) {
            line_add(&line, " ");
            add_uci_move(&line, lines[i].moves[m], worker_reporter(worker).notation);
        }
        line_add(&line, "\n");
        line_send(worker_reporter(worker).uci, line);
    }
}

void send_log(SearchWorker* worker, const RootMoves* root, int depth, int32_t score) {
    Line line;
    char buffer[16];
    // The log takes the score as a plain integer and the time in hundredths of a second: 2500000
    // microseconds print as 250.
    line_add(&line, "%d %d %lld %lld ", depth, score,
             (long long)((clock_us() - worker->clock.start_us) / 10000), nodes(worker));
    for (int i = 0; i < worker->pv_length[0]; ++i)
        line_add(&line, "%s ", san(pv_entry(worker, 0, i), &root->list, buffer));
    line_add(&line, "\n");
    line_send(worker_reporter(worker).log, line);
}

void send_statistics(SearchWorker* worker) {
    // The percentage, the rate and the branching ratio rest on this worker's own counters, whereas
    // the first figure printed is total_nodes. Each ratio falls back to 0 when its divisor is 0.
    const double visited   = double(worker->nodes_visited);
    const double evaluated = double(worker->positions_evaluated);
    const int64_t micros   = clock_us() - worker->clock.start_us;
    const double hit_percent =
        worker->nodes_visited > 0 ? double(worker->tt_hits) * 100.0 / visited : 0.0;
    const double rate      = micros > 0 ? visited * 1000000.0 / double(micros) : 0.0;
    const double branching = worker->positions_evaluated > 0 ? float(visited / evaluated) : 0.0;
    worker_reporter(worker).diagnostic(
        "%lld nodes visited (%lld [%.2f%%] in transposition table), %g nodes/s\n"
        "%lld branches pruned\n%lld positions evaluated (average branching ratio %.2f)\n",
        nodes(worker), (long long)worker->tt_hits, hit_percent, rate,
        (long long)worker->branches_pruned, (long long)worker->positions_evaluated, branching);
}

// Follows the table's moves from the chosen one while the shared allowance lasts, printing
// them only when there is a diagnostic hook; the walk itself happens either way.
void walk_table_line(SearchWorker* worker, Line* line, Move move) {
    char buffer[16];
    int made = 0;
    // The allowance lives in the worker's run state and is not refilled here, so several walks
    // draw on the same amount. It bounds the walk even where the table's moves would go on for
    // long.
    while (worker->run.table_line_allowance > 0 && repetition_count(&worker->game) <= 1) {
        if (line) line_add(line, "%s ", san(move, nullptr, buffer));
        --worker->run.table_line_allowance;
        // A move that was not made leaves ply_count unchanged. It must not be counted in `made`,
        // or the loop at the end would take back one move too many.
        const int32_t before = worker->game.ply_count;
        make_move(&worker->game, move);
        if (worker->game.ply_count == before) break; // the history is full
        ++made;
        TransEntry entry;
        if (!tt_probe(worker->shared.table, worker->game.current_board->hash_key, &entry)) break;
        // Null-move cutoffs are stored with NULL_MOVE, so an entry can be found and still offer
        // nothing to play.
        if (move_is_null(entry.move)) break;
        move = entry.move;
    }
    while (made-- > 0)
        take_back(&worker->game);
}
} // namespace

void output_root_draw(SearchWorker* worker, int fifty) {
    if (!worker_reporter(worker).diagnostic) return;
    worker_reporter(worker).diagnostic(fifty ? "Draw (50 moves without pawn move or capture)\n"
                                             : "Draw (position repeated 3 times)\n");
}

void output_tt_entry(SearchWorker* worker, const TransEntry* entry) {
    if (worker_reporter(worker).diagnostic && entry)
        worker_reporter(worker).diagnostic("Found TT entry, score %d\n", entry->score);
}

void output_first_estimate(SearchWorker* worker, RootMoves* root) {
    if (!worker_reporter(worker).diagnostic) return;
    const int first          = root->order[0];
    // Starts the step times that report_ratio continues: the first step runs from the start of the
    // search to this line, and the first iteration is compared with it.
    root->report_us          = clock_us();
    root->report_duration_us = root->report_us - worker->clock.start_us;
    Line line;
    // The "ratio" and line lengths are zero before any iteration.
    char buffer[16];
    line_add(&line, "[%2d] %+7.2f % 7.2f %8lld   (EBR = %5.2f)    %2d /%2d %-6s \n", 1,
             hundredths(root->estimate[first]), elapsed_seconds(worker), nodes(worker), 0.0, 0, 0,
             san(root->list.moves[first], &root->list, buffer));
    line_send(worker_reporter(worker).diagnostic, line);
}

// Writes into the caller's buffer, which must hold SCORE_FIELD_SIZE characters, and returns it so
// that the call can stand directly among printf arguments.
const char* score_field(int32_t score, char* buffer) {
    if (!is_mate_score(score)) {
        std::snprintf(buffer, SCORE_FIELD_SIZE, "cp %d", score);
        return buffer;
    }
    // Odd plies are the mates the side to move gives, even ones those it suffers.
    const int32_t distance =
        score > 0 ? std::max(0, MATE_SCORE - score) : std::max(0, MATE_SCORE + score);
    // Plies become full moves. MATE_SCORE - 3 is a distance of 3 and gives (3 + 1) / 2 = 2, so
    // "mate 2"; -MATE_SCORE + 4 is a distance of 4 and gives "mate -2".
    const int moves = score > 0 ? (distance + 1) / 2 : -(distance / 2);
    std::snprintf(buffer, SCORE_FIELD_SIZE, "mate %d", moves);
    return buffer;
}

// Works in two passes on the worker's game: it cuts the line before its first illegal move, then
// lengthens it with moves from the table up to `wanted`. The position is restored at the end.
void output_complete_line(SearchWorker* worker, ReportLine* line, int wanted) {
    Game* game = &worker->game;
    int made   = 0;
    while (made < line->length && make_move_if_legal(game, line->moves[made]))
        ++made;
    // The first move stays even if it could not be played. Then `made` is 0 and length 1, so the
    // loop below does not run and nothing is appended to a line that was never played out.
    line->length = std::max(made, 1);
    // Keeps the writes to line->moves below PV_SIZE.
    wanted       = std::min(wanted, PV_SIZE);
    // Stops at the first position that has occurred before, so table moves that lead in a circle
    // do not fill the line.
    while (made == line->length && made < wanted && repetition_count(game) == 0) {
        TransEntry entry;
        // The order matters: the entry is only filled after a hit, and a null move must be sorted
        // out before a move is tried. The legality test also makes the move, so a success needs
        // its place in the line and in `made`.
        if (!tt_peek(worker->shared.table, game->current_board->hash_key, &entry) ||
            move_is_null(entry.move) || !make_move_if_legal(game, entry.move))
            break;
        line->moves[made++] = entry.move;
        line->length        = made;
    }
    while (made-- > 0)
        take_back(game);
}

void output_lines(SearchWorker* worker, int depth, const ReportLine* lines, int count) {
    if (worker_reporter(worker).uci) send_uci_lines(worker, depth, lines, count);
}

void output_currmove(SearchWorker* worker, Move move, int number) {
    if (!worker_reporter(worker).uci) return;
    Line line;
    line_add(&line, "info currmove ");
    add_uci_move(&line, move, worker_reporter(worker).notation);
    line_add(&line, " currmovenumber %d\n", number);
    line_send(worker_reporter(worker).uci, line);
}

void output_no_legal_move(SearchWorker* worker, bool in_check) {
    // Without a legal move the side to move is either mated, reported as mate 0, or stalemated,
    // reported as an even score.
    if (worker_reporter(worker).uci)
        worker_reporter(worker).uci(in_check ? "info depth 0 score mate 0\n"
                                             : "info depth 0 score cp 0\n");
}

void output_mate_repetition(SearchWorker* worker) {
    if (worker_reporter(worker).uci)
        worker_reporter(worker).uci(
            "info string mate score on a repeated root distrusted: table cleared\n");
}

void output_root_move_change(SearchWorker* worker, const RootMoves* root, int k, int idx, int best,
                             int32_t best_score, int32_t score) {
    // k counts iterations from 0, so the first two stay silent and k + 1 is the depth shown.
    if (!worker_reporter(worker).diagnostic || k < 2) return;
    const char* format;
    // With a best score of 30, the best move falling to -25 is marked ---, and any move reaching
    // 81 is marked !!!. Another move at 70 gets a line without a mark, while the best move itself
    // at 70 gets none. The large rise is tested before the small one, which would match it too.
    if (idx == best && score < best_score - 50)
        format = "<%2d>   ---   % 7.2f %8lld %+7.2f ->%+7.2f  %2d /%2d %-6s ";
    else if (score > best_score + 50)
        format = "<%2d>   !!!   % 7.2f %8lld %+7.2f ->%+7.2f  %2d /%2d %-6s ";
    else if (idx != best && score > best_score)
        format = "<%2d>         % 7.2f %8lld %+7.2f ->%+7.2f  %2d /%2d %-6s ";
    else
        return;
    Line line;
    char buffer[16];
    line_add(&line, format, k + 1, elapsed_seconds(worker), nodes(worker), hundredths(best_score),
             hundredths(score), worker->pv_length[0] - worker->pv_extra[0], worker->pv_extra[0],
             san(root->list.moves[idx], &root->list, buffer));
    // The root move is already in the formatted part, so the tail comes from the line of ply 1.
    add_line_tail(&line, worker, 1, 1);
    line_add(&line, "\n");
    line_send(worker_reporter(worker).diagnostic, line);
}

void output_iteration(SearchWorker* worker, RootMoves* root, int k, int best,
                      const ReportLine* lines, int count) {
    const int32_t score = root->key[best];
    if (worker_reporter(worker).diagnostic) {
        Line line;
        // report_ratio restarts the step time, so it is called in this branch alone, once for each
        // iteration.
        add_progress(&line, worker, k + 1, score, report_ratio(root), pv_entry(worker, 0, 0),
                     &root->list);
        add_line_tail(&line, worker, 0, 1);
        line_add(&line, "\n");
        line_send(worker_reporter(worker).diagnostic, line);
    }
    if (worker_reporter(worker).uci) send_uci_lines(worker, k + 1, lines, count);
    if (worker_reporter(worker).log) send_log(worker, root, k + 1, score);
}

void output_mate(SearchWorker* worker, int plies) {
    // The winner moves first and last, so a mate of 3 plies is 3 / 2 + 1 = 2 moves.
    if (worker_reporter(worker).diagnostic)
        worker_reporter(worker).diagnostic("Mate in %d (%d ply)\n", plies / 2 + 1, plies);
}

void output_search_end(SearchWorker* worker, const RootMoves* root, int chosen, int32_t score) {
    const Move move = root->list.moves[chosen];
    if (!worker_reporter(worker).diagnostic) {
        // Walked without a line to print, so the allowance and the table are used the same way
        // with or without the hook.
        walk_table_line(worker, nullptr, move);
        return;
    }
    Line line;
    char buffer[16];
    line_add(&line, " --> %s %.2f\n", san(move, &root->list, buffer), hundredths(score));
    line_add(&line, "     ");
    // Adds its moves to the same Line, so the chosen move and its continuation reach the hook in
    // one call, before the statistics.
    walk_table_line(worker, &line, move);
    line_add(&line, "\n");
    line_send(worker_reporter(worker).diagnostic, line);
    send_statistics(worker);
}

// Only words the message: that the chosen move repeats the position is for the caller to have
// established.
void output_third_repetition(SearchWorker* worker, const RootMoves* root, int chosen) {
    if (!worker_reporter(worker).diagnostic) return;
    char buffer[16];
    worker_reporter(worker).diagnostic("Draw (position will repeat for the third time after %s)\n",
                                       san(root->list.moves[chosen], &root->list, buffer));
}
