#include <cstdio>

#include "engine/dev_tools.h"

int tool_bench(int, char**) {
    std::fprintf(stderr, "tern bench: not built yet\n");
    return 1;
}
