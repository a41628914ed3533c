// Developer tools reached through command-line arguments; the UCI engine takes none.
#pragma once

// Each returns the process exit status.
int tool_perft(int argc, char** argv);
int tool_bench(int argc, char** argv);
int tool_eval(int argc, char** argv);
int tool_epd(int argc, char** argv);
