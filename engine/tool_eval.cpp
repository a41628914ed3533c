#include <cstdio>

#include "engine/dev_tools.h"

int tool_eval(int, char**) {
    std::fprintf(stderr, "tern eval: not built yet\n");
    return 1;
}
