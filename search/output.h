// Everything the root search reports, through the three output hooks of the game worker.
// Each function is one reporting point; a hook that is none costs nothing.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/worker.h"

struct RootMoves;
struct TransEntry;

// The score field of an info line: "cp 25", or "mate 3" / "mate -2" in moves for a mate
// score (see score.h). Returns buffer.
constexpr int SCORE_FIELD_SIZE = 20; // "mate " and any int
const char* score_field(int32_t score, char* buffer);

// Draw at the root: fifty nonzero for the fifty-move rule, else the threefold repetition.
void output_root_draw(SearchWorker* worker, int fifty);
void output_tt_entry(SearchWorker* worker, const TransEntry* entry);
// Diagnostic line after the pass over the root moves (first estimate of the first move).
void output_first_estimate(SearchWorker* worker, RootMoves* root);
// A line as it is reported: cut at its first move that is not legal where it stands, so
// that a GUI never reads an impossible line (the first move must be a legal root move);
// then, while shorter than `wanted` (a table cut ends a line early), continued with the
// table's moves as long as they are legal and the position is new on the game's path. Call
// at the root. The walk only peeks at the table: the search reads nothing it leaves.
void output_complete_line(SearchWorker* worker, ReportLine* line, int wanted);
// One "info depth ... pv ..." line per reported line, numbered by multipv from 1.
void output_lines(SearchWorker* worker, int depth, const ReportLine* lines, int count);
// "info currmove e7e8q currmovenumber 3"; number counts from 1.
void output_currmove(SearchWorker* worker, Move move, int number);
// A root without a legal move: "info depth 0 score mate 0" when mated, else "cp 0".
void output_no_legal_move(SearchWorker* worker, bool in_check);
// The table was distrusted at the root (a stored mate on a repeated root).
void output_mate_repetition(SearchWorker* worker);
// Diagnostic line of iteration k when root move idx scored `score` against best_score,
// the best score before the move: a fail low of the best move, a jump, or a new best.
void output_root_move_change(SearchWorker* worker, const RootMoves* root, int k, int idx, int best,
                             int32_t best_score, int32_t score);
// The lines of a completed iteration k: diagnostic, the UCI lines and the log.
void output_iteration(SearchWorker* worker, RootMoves* root, int k, int best,
                      const ReportLine* lines, int count);
void output_mate(SearchWorker* worker, int plies);
// Closing lines: the chosen move, the table line (walked even without a hook) and the
// statistics. Call before the move is played, with the root as the current position.
void output_search_end(SearchWorker* worker, const RootMoves* root, int chosen, int32_t score);
// The chosen move repeats the position a third time; call after it has been played.
void output_third_repetition(SearchWorker* worker, const RootMoves* root, int chosen);

// The table line's allowance of moves for the engine's whole run.
constexpr int TABLE_LINE_ALLOWANCE = 30;
