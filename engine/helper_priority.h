// The scheduling priority of a helper's thread.
#pragma once

// Lowers the calling thread's priority a little: where threads outnumber cores, the main
// worker, which keeps the clock and answers, then gets a core before its own helpers do.
void lower_helper_priority();
