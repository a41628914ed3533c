#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "engine/dev_tools.h"
#include "engine/uci.h"

static int usage() {
    std::fprintf(stderr, "usage: tern                         UCI engine on stdin/stdout\n"
                         "       tern perft [--make] \"<FEN>\" <depth>\n"
                         "       tern bench [depth] [threads]\n"
                         "       tern eval \"<FEN>\"\n");
    return 2;
}

// Text mode on Windows would turn every "\n" written into CR LF; GUIs expect the same LF
// lines as on Linux. Input then arrives with its CR, which the line reader drops.
static void binary_stdio() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

int main(int argc, char** argv) {
    binary_stdio();
    if (argc == 1) return command_loop();
    if (!std::strcmp(argv[1], "perft")) return tool_perft(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "bench")) return tool_bench(argc - 2, argv + 2);
    if (!std::strcmp(argv[1], "eval")) return tool_eval(argc - 2, argv + 2);
    return usage();
}
