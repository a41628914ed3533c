// The engine's UCI options: the table the identification block lists and setoption sets.
#pragma once

#include "engine/tokens.h"
#include "search/skill.h"

struct UciSession;

constexpr int MULTIPV_MAX            = 256;
constexpr int SYZYGY_PROBE_DEPTH_MAX = 100;
constexpr int SYZYGY_PROBE_LIMIT_MAX = 7; // the largest tables there are

// One "option name ..." line per option, in the table's order.
void options_print();
// setoption name <id> [value <x>]: the name matches without regard to case; an unknown
// name or an unusable value changes nothing. No reply.
void options_set(UciSession* session, const TokenList& tokens);
// The level the strength options set: UCI_Elo while UCI_LimitStrength is on, else the Skill
// Level; full strength (lines 0) at the top of either.
Skill options_skill(UciSession* session);
