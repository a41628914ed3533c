// The static evaluation, from the side to move's view.
#pragma once

#include <cstdint>

#include "board/board.h"

struct Evaluator;

// A window no score leaves: evaluating in it skips no term.
constexpr int32_t FULL_WINDOW = 100000;

// colour is the side to move.
int32_t evaluate(Evaluator* eval, ColourBit colour, int32_t alpha, int32_t beta);
// Fills root_eval_tables for move ordering; once per search.
void prepare_root_evaluation(Evaluator* eval);

// What one evaluation added up, term by term, for the eval tool and tests. The plain
// evaluate records nothing and pays nothing for this.
struct EvalTraceTerm {
    const char* name;
    int32_t value; // what the term added, side to move's view
    int32_t total; // the score after it
};
struct EvalTrace {
    EvalTraceTerm terms[32];
    int32_t count;
    const char* exit; // the rule that returned early, or null after the full sum
};
int32_t evaluate_traced(Evaluator* eval, ColourBit colour, int32_t alpha, int32_t beta,
                        EvalTrace* trace);
