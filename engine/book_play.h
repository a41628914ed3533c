// A go answered from the opening book, without a search.
#pragma once

struct GoLimits;
struct UciSession;

// With OwnBook on, a go that plays a move (not infinite, ponder or searchmoves) in a
// position the book holds is answered at once: "info string book move", then the bestmove
// with the book's best reply as the ponder move. False, with nothing printed, otherwise.
bool book_go(UciSession* session, const GoLimits& go);
