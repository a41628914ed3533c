// The go command: time mode from its parameters, the root search, the bestmove line.
#pragma once

struct UciSession;

void go_command(UciSession* session, const char* line);
