#include <cstdio>

#include "engine/dev_tools.h"

int tool_perft(int, char**) {
    std::fprintf(stderr, "tern perft: not built yet\n");
    return 1;
}
