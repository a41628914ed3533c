#include "engine/uci.h"

int command_loop() { return 0; }
void uci_print(const char*, ...) {}
