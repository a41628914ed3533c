// The go command: the limits of its line, the time mode, the root search, the bestmove line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"
#include "engine/tokens.h"

struct SearchWorker;
struct RootLimits;
struct SearchControl;
struct UciSession;

// What one go line asks for. Every field is absent unless this line gives it: nothing is
// left over from an earlier go.
struct GoLimits {
    int32_t time[2], increment[2]; // by colour: 0 white, 1 black
    bool has_time[2];
    int32_t moves_to_go; // 0 = not given
    int32_t move_time;
    bool has_move_time;
    int32_t depth;
    bool has_depth;
    int32_t mate;
    bool has_mate;
    int64_t nodes;
    bool has_nodes;
    bool infinite, ponder;
    std::vector<std::string> searchmoves; // the texts after searchmoves, up to a keyword
};

// The tokens after "go", walked once; unknown tokens are skipped.
GoLimits go_limits(const TokenList& tokens);
// Sets the main worker's clock fields and time mode, the depth limit, and the control's node
// limit, infinite and ponder settings from the limits.
void go_parameters(SearchWorker* worker, const GoLimits& limits, int* depth_limit,
                   SearchControl* control);
// What the root search takes from a go line beyond its time mode: the mate count, whether
// a mate ends the search, the searchmoves (matched against the current position) and the
// session's MultiPV.
void go_root_limits(SearchWorker* worker, const GoLimits& go, int lines, RootLimits* limits);
void go_command(UciSession* session, const TokenList& tokens);

constexpr size_t BESTMOVE_LINE_SIZE = 32;
// "bestmove e2e4 ponder e7e5\n" for best, played already (the current position is the one
// after it); the null move prints 0000. The ponder move is named only when it is legal.
void bestmove_line(SearchWorker* worker, Move best, char* out, size_t size);
