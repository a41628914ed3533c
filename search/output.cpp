#include "search/output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "board/make_move.h"
#include "board/repetition.h"
#include "engine/game_state.h"
#include "engine/time_control.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/trans_table.h"


namespace {
// One output line assembled before it goes to its hook, so a line is written at once.
struct Line {
    char text[4096];
    int length = 0;
};

[[gnu::format(printf, 2, 3)]] void line_add(Line* line, const char* format, ...) {
    const int room = int(sizeof(line->text)) - line->length;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line->text + line->length, size_t(room), format, args);
    va_end(args);
    if (written > 0) line->length += written < room ? written : room - 1;
}

void line_send(OutputHook hook, const Line& line) { hook("%s", line.text); }

long long nodes(const GameState* state) { return (long long)total_nodes(state); }

double elapsed_seconds(const GameState* state) {
    return double(clock_us() - state->search_start_us) / 1e6;
}

double hundredths(int32_t score) { return score / 100.0; }

const char* promotion_letter(Move move) {
    switch (move_promotion(move) & 0x3F) {
    case KNIGHT:
        return "n";
    case BISHOP:
        return "b";
    case ROOK:
        return "r";
    case QUEEN:
        return "q";
    default:
        return "";
    }
}

void add_uci_move(Line* line, Move move) {
    line_add(line, "%s%s%s", square_name[move_from(move)], square_name[move_to(move)],
             promotion_letter(move));
}

const char* san(Move move, const MoveList* list, char* buffer) {
    return move_san(move.word0, move.word1, list, buffer);
}

// The line of ply `ply` from position `first` on, short algebraic without a list.
void add_line_tail(Line* line, GameState* state, int ply, int first) {
    char buffer[16];
    for (int i = first; i < state->pv_length[ply]; ++i)
        line_add(line, "%-6s ", san(pv_entry(state, ply, i), nullptr, buffer));
    if (state->pv_tt_cut[ply]) line_add(line, "<H>");
}

void add_progress(Line* line, GameState* state, int depth, int32_t score, double ratio, Move first,
                  const MoveList* list) {
    char buffer[16];
    line_add(line, "[%2d] %+7.2f % 7.2f %8lld   (EBR = %5.2f)    %2d /%2d %-6s ", depth,
             hundredths(score), elapsed_seconds(state), nodes(state), ratio,
             state->pv_length[0] - state->pv_extra[0], state->pv_extra[0],
             san(first, list, buffer));
}

// Duration of the step since the last report over that of the step before it.
double report_ratio(RootMoves* root) {
    const int64_t now      = clock_us();
    const int64_t duration = now - root->report_us;
    const double ratio =
        root->report_duration_us > 0 ? float(duration) / float(root->report_duration_us) : 0.0;
    root->report_us          = now;
    root->report_duration_us = duration;
    return ratio;
}

// Milliseconds since the go, which a ponderhit does not reset (unlike the search clock).
int64_t report_ms(const GameState* state) { return (clock_us() - state->report_start_us) / 1000; }

void send_uci_lines(GameState* state, int depth, const ReportLine* lines, int count) {
    const int64_t ms   = report_ms(state);
    const long long nps = (long long)(total_nodes(state) * 1000 / (ms > 0 ? ms : 1));
    const int hashfull = tt_hashfull(state->trans_table);
    for (int i = 0; i < count; ++i) {
        Line line;
        char score[SCORE_FIELD_SIZE];
        line_add(&line,
                 "info depth %d seldepth %d multipv %d score %s nodes %lld nps %lld time %lld "
                 "hashfull %d pv",
                 depth, state->seldepth_reached > depth ? state->seldepth_reached : depth, i + 1,
                 score_field(lines[i].score, score), nodes(state), nps, (long long)ms, hashfull);
        for (int m = 0; m < lines[i].length; ++m) {
            line_add(&line, " ");
            add_uci_move(&line, lines[i].moves[m]);
        }
        line_add(&line, "\n");
        line_send(state->uci_output, line);
    }
}

void send_log(GameState* state, const RootMoves* root, int depth, int32_t score) {
    Line line;
    char buffer[16];
    line_add(&line, "%d %d %lld %lld ", depth, score,
             (long long)((clock_us() - state->search_start_us) / 10000), nodes(state));
    for (int i = 0; i < state->pv_length[0]; ++i)
        line_add(&line, "%s ", san(pv_entry(state, 0, i), &root->list, buffer));
    line_add(&line, "\n");
    line_send(state->log_output, line);
}

void send_statistics(GameState* state) {
    const double visited     = double(state->nodes_visited);
    const double evaluated   = double(state->positions_evaluated);
    const int64_t micros     = clock_us() - state->search_start_us;
    const double hit_percent = state->nodes_visited > 0 ? double(state->tt_hits) * 100.0 / visited : 0.0;
    const double rate        = micros > 0 ? visited * 1000000.0 / double(micros) : 0.0;
    const double branching   = state->positions_evaluated > 0 ? float(visited / evaluated) : 0.0;
    state->diagnostic_output(
        "%lld nodes visited (%lld [%.2f%%] in transposition table), %g nodes/s\n"
        "%lld branches pruned\n%lld positions evaluated (average branching ratio %.2f)\n",
        nodes(state), (long long)state->tt_hits, hit_percent, rate, (long long)state->branches_pruned,
        (long long)state->positions_evaluated, branching);
}

// Follows the table's moves from the chosen one while the shared allowance lasts, printing
// them only when there is a diagnostic hook; the walk itself happens either way.
void walk_table_line(GameState* state, Line* line, Move move) {
    char buffer[16];
    int made = 0;
    while (state->run.table_line_allowance > 0 && repetition_count(state) <= 1) {
        if (line) line_add(line, "%s ", san(move, nullptr, buffer));
        --state->run.table_line_allowance;
        const int32_t before = state->ply_count;
        make_move(state, move);
        if (state->ply_count == before) break; // the history is full
        ++made;
        TransEntry entry;
        if (!tt_probe(state->trans_table, state->current_board->hash_key, &entry)) break;
        if (move_is_null(entry.move)) break;
        move = entry.move;
    }
    while (made-- > 0)
        take_back(state);
}
} // namespace

void output_root_draw(GameState* state, int fifty) {
    if (!state->diagnostic_output) return;
    state->diagnostic_output(fifty ? "Draw (50 moves without pawn move or capture)\n"
                                   : "Draw (position repeated 3 times)\n");
}

void output_tt_entry(GameState* state, const TransEntry* entry) {
    if (state->diagnostic_output && entry)
        state->diagnostic_output("Found TT entry, score %d\n", entry->score);
}

void output_first_estimate(GameState* state, RootMoves* root) {
    if (!state->diagnostic_output) return;
    const int first          = root->order[0];
    root->report_us          = clock_us();
    root->report_duration_us = root->report_us - state->search_start_us;
    Line line;
    // The "ratio" and line lengths are zero before any iteration.
    char buffer[16];
    line_add(&line, "[%2d] %+7.2f % 7.2f %8lld   (EBR = %5.2f)    %2d /%2d %-6s \n", 1,
             hundredths(root->estimate[first]), elapsed_seconds(state), nodes(state), 0.0, 0, 0,
             san(root->list.moves[first], &root->list, buffer));
    line_send(state->diagnostic_output, line);
}

const char* score_field(int32_t score, char* buffer) {
    if (score >= -98999 && score <= 98999) {
        std::snprintf(buffer, SCORE_FIELD_SIZE, "cp %d", score);
        return buffer;
    }
    // Odd plies are the mates the side to move gives, even ones those it suffers.
    const int32_t distance = score > 0 ? std::max(0, 100000 - score) : std::max(0, 100000 + score);
    const int moves        = score > 0 ? (distance + 1) / 2 : -(distance / 2);
    std::snprintf(buffer, SCORE_FIELD_SIZE, "mate %d", moves);
    return buffer;
}

void output_lines(GameState* state, int depth, const ReportLine* lines, int count) {
    if (state->uci_output) send_uci_lines(state, depth, lines, count);
}

void output_currmove(GameState* state, Move move, int number) {
    if (!state->uci_output) return;
    Line line;
    line_add(&line, "info currmove ");
    add_uci_move(&line, move);
    line_add(&line, " currmovenumber %d\n", number);
    line_send(state->uci_output, line);
}

void output_no_legal_move(GameState* state, bool in_check) {
    if (state->uci_output)
        state->uci_output(in_check ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
}

void output_mate_repetition(GameState* state) {
    if (state->uci_output)
        state->uci_output("info string mate score on a repeated root distrusted: table cleared\n");
}

void output_root_move_change(GameState* state, const RootMoves* root, int k, int idx, int best,
                             int32_t best_score, int32_t score) {
    if (!state->diagnostic_output || k < 2) return;
    const char* format;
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
    line_add(&line, format, k + 1, elapsed_seconds(state), nodes(state), hundredths(best_score),
             hundredths(score), state->pv_length[0] - state->pv_extra[0], state->pv_extra[0],
             san(root->list.moves[idx], &root->list, buffer));
    add_line_tail(&line, state, 1, 1);
    line_add(&line, "\n");
    line_send(state->diagnostic_output, line);
}

void output_iteration(GameState* state, RootMoves* root, int k, int best, const ReportLine* lines,
                      int count) {
    const int32_t score = root->key[best];
    if (state->diagnostic_output) {
        Line line;
        add_progress(&line, state, k + 1, score, report_ratio(root), pv_entry(state, 0, 0),
                     &root->list);
        add_line_tail(&line, state, 0, 1);
        line_add(&line, "\n");
        line_send(state->diagnostic_output, line);
    }
    if (state->uci_output) send_uci_lines(state, k + 1, lines, count);
    if (state->log_output) send_log(state, root, k + 1, score);
}

void output_mate(GameState* state, int plies) {
    if (state->diagnostic_output)
        state->diagnostic_output("Mate in %d (%d ply)\n", plies / 2 + 1, plies);
}

void output_search_end(GameState* state, const RootMoves* root, int chosen, int32_t score) {
    const Move move = root->list.moves[chosen];
    if (!state->diagnostic_output) {
        walk_table_line(state, nullptr, move);
        return;
    }
    Line line;
    char buffer[16];
    line_add(&line, " --> %s %.2f\n", san(move, &root->list, buffer), hundredths(score));
    line_add(&line, "     ");
    walk_table_line(state, &line, move);
    line_add(&line, "\n");
    line_send(state->diagnostic_output, line);
    send_statistics(state);
}

void output_third_repetition(GameState* state, const RootMoves* root, int chosen) {
    if (!state->diagnostic_output) return;
    char buffer[16];
    state->diagnostic_output("Draw (position will repeat for the third time after %s)\n",
                             san(root->list.moves[chosen], &root->list, buffer));
}
