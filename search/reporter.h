// Where a search's reports go: the diagnostic text, the UCI info lines and the log. Only the
// main worker has hooks; a hook that is none costs nothing.
#pragma once

#include "board/move.h"

using OutputHook = void (*)(const char* format, ...);

struct Reporter {
    OutputHook diagnostic, uci, log;
    MoveNotation notation = MoveNotation::STANDARD; // how the UCI lines write castles
};
