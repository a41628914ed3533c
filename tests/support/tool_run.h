// Runs one of the engine's command-line tools through the shell and collects its stdout.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ToolRun {
    std::string output;
    int status;
};

// Arguments are passed through the shell as written; stderr is dropped.
inline ToolRun run_tool(const std::string& tool, const std::string& arguments) {
    std::string command = std::string(TERN_BINARY) + " " + tool + " " + arguments + " 2>/dev/null";
    ToolRun run{"", -1};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
