// The scheduling priority of a thread.
#pragma once

// Lowers the calling thread's priority a little. The search's helpers call it: where
// threads outnumber cores, the main worker, which keeps the clock and answers, then gets a
// core before its own helpers do.
void thread_lower_priority();
