// Syzygy endgame tablebases, probed through Fathom. The tables loaded are the process's
// (Fathom keeps them in its own state): loaded and released by the command loop while no
// search runs, read by every worker.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"
#include "movegen/movegen.h"

// What a load found: the tables in the given folders that were taken, and the files that
// looked like tables but were not usable (truncated, or not table files at all).
struct SyzygyLoad {
    int wdl_tables; // win/draw/loss tables (.rtbw)
    int dtz_tables; // distance-to-zero tables (.rtbz)
    int largest;    // men of the largest table taken, 0 for none
    std::vector<std::string> rejected;
};

// Whether this build has the prober (it has none where Fathom's source was not at hand).
bool syzygy_available();
// Releases the tables loaded before, then loads those of `path`: folders separated by ':'
// (';' on Windows); empty or "<empty>" loads none.
SyzygyLoad syzygy_load(const std::string& path);
void syzygy_release();
// Men of the largest table loaded, 0 when none is.
int syzygy_largest();

// Table values of a position for the side to move: win, a win the fifty-move rule spoils,
// draw, a loss it saves, loss.
enum SyzygyWdl {
    SYZYGY_LOSS = -2,
    SYZYGY_BLESSED_LOSS,
    SYZYGY_DRAW,
    SYZYGY_CURSED_WIN,
    SYZYGY_WIN
};

// Whether the tables can hold the position at all: no castling right, at most `men` men.
bool syzygy_covers(const Board* board, int men);
// The win/draw/loss value of a position whose last move reset the fifty-move clock; false
// when it was not found. Safe on any thread.
bool syzygy_probe_wdl(const Board* board, ColourBit side_to_move, SyzygyWdl* wdl);

// The root moves ranked by the tables: higher is better. From the distance-to-zero tables,
// 1000 is a win within the fifty-move rule, 1 to 999 a win it may spoil (more is nearer to
// a reset), 0 a draw, and the losses mirror them; from the win/draw/loss tables alone,
// 1000, 899, 0, -899 and -1000.
struct SyzygyRootRanks {
    int count;
    Move moves[MAX_MOVES];
    int rank[MAX_MOVES];
    bool by_dtz; // false: ranked by the win/draw/loss tables alone
};
// Ranks the legal moves of the game's current position, counting its fifty-move clock and
// whether a position repeated since the clock was reset; without `rule50` the win/draw/loss
// ranks take a spoiled result for the full one. Tries the distance-to-zero tables, then the
// win/draw/loss ones; false when neither holds every move (the game is left as it was). Not
// thread-safe: for the thread that starts the searches only.
bool syzygy_rank_root(Game* game, bool rule50, SyzygyRootRanks* ranks);
