/*
 * Picks the mode from the first argument: none runs the command loop, a tool's name runs that
 * tool, anything else prints the usage; the result becomes the exit status.
 */
#include <cstdio>
#include <cstring>

#include "engine/dev_tools.h"
#include "engine/uci.h"
#include "platform/console.h"

static int usage() {
    std::fprintf(stderr, "usage: tern                         UCI engine on stdin/stdout\n"
                         "       tern perft [--make] \"<FEN>\" <depth>\n"
                         "       tern bench [depth] [threads]\n"
                         "       tern eval \"<FEN>\"\n"
                         "       tern epd FILE [MOVETIME_MS] [THREADS]\n");
    return 2;
}

int main(int argc, char** argv) {
    console_binary_mode();
    if (argc == 1) return command_loop();
    // Names match exactly, case included, and a tool sees only what follows its name: `tern bench
    // 12 4` passes a count of 2, starting at "12".
    if (!std::strcmp(argv[1], "perft")) return tool_perft(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "bench")) return tool_bench(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "eval")) return tool_eval(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "epd")) return tool_epd(argc - 2, argv + 2);
    return usage();
}
