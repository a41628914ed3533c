// The UCI command loop: the program's main routine.
#pragma once

struct GameState;

int command_loop();
// The UCI output hook: bounded formatting into the output buffer, then stdout.
void uci_print(const char* format, ...);
