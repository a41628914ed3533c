#include "engine/options.h"

#include <cstdio>
#include <string>

#include "engine/book.h"
#include "engine/input_lines.h"
#include "engine/pool.h"
#include "engine/read_number.h"
#include "engine/uci.h"
#include "search/syzygy.h"
#include "search/trans_table.h"
#include "search/worker.h"

namespace {

enum class OptionType { SPIN, CHECK, BUTTON, STRING };

// value is the text after "value", empty when the line has none.
using OptionSetter = void (*)(UciSession* session, const std::string& value);

struct UciOption {
    const char* name;
    OptionType type;
    int default_value, min, max; // check: default 1 = true
    OptionSetter set;
    const char* default_text = nullptr; // string options
};

// A GUI's empty string option: nothing, or the placeholder it shows for nothing.
constexpr const char* EMPTY_TEXT = "<empty>";

int32_t clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// Applied at once to the live game, which keeps its position; a size that comes out as
// the same table keeps the table.
void set_hash(UciSession* session, const std::string& value) {
    int64_t megabytes;
    if (!read_number(value, &megabytes)) return;
    // Negative sizes become 0 before the cast, since -1 as uint64_t would ask for an enormous
    // table.
    session->table_entries = hash_option_entries(megabytes < 0 ? 0 : uint64_t(megabytes));
    session_resize_table(session);
}

void set_move_overhead(UciSession* session, const std::string& value) {
    int32_t ms;
    if (read_int32(value, &ms)) session->move_overhead_ms = clamp(ms, 0, MOVE_OVERHEAD_MAX_MS);
}

void set_multipv(UciSession* session, const std::string& value) {
    int32_t lines;
    // Out-of-range numbers are pulled to the nearest bound, not refused: 0 gives 1 line and 1000
    // gives 256.
    if (read_int32(value, &lines)) session->multipv = clamp(lines, 1, MULTIPV_MAX);
}

bool quit_was_read() { return line_reader_finished(standard_input()); }

// The helpers are built (or freed) now, so that the readyok after this line means they
// exist and no go pays for them; a quit read meanwhile cuts the building short.
void set_threads(UciSession* session, const std::string& value) {
    int32_t threads;
    if (!read_int32(value, &threads)) return;
    session->threads = clamp(threads, 1, THREADS_MAX);
    pool_resize(session->pool, session->threads, quit_was_read);
}

void clear_hash(UciSession* session, const std::string&) {
    // Without a worker there are no caches to clear.
    if (!session->worker) return;
    tt_clear(session->table);
    worker_clear_caches(session->worker);
}

// A check option's value: true or false in any case; anything else changes nothing.
bool read_check(const std::string& value, bool* on) {
    const bool is_true = word_any_case(value, "true");
    if (!is_true && !word_any_case(value, "false")) return false;
    *on = is_true;
    return true;
}

// Castles are read and written as the king taking its own rook while this is on; the rules
// of play are the same in both modes.
void set_chess960(UciSession* session, const std::string& value) {
    bool on;
    if (!read_check(value, &on)) return;
    session->reporter.notation = on ? MoveNotation::CHESS960 : MoveNotation::STANDARD;
    if (session->worker) session->worker->main->reporter.notation = session->reporter.notation;
}

void set_own_book(UciSession* session, const std::string& value) {
    bool on;
    if (read_check(value, &on)) session->own_book = on;
}

void set_book_best_move(UciSession* session, const std::string& value) {
    bool on;
    if (read_check(value, &on)) session->book_best_move = on;
}

// The book is opened and checked now, so that its first go finds it ready and a bad file
// is reported while the GUI is still listening.
void set_book_file(UciSession* session, const std::string& value) {
    if (!session->book) session->book = new Book();
    if (value.empty() || value == EMPTY_TEXT) {
        book_close(session->book);
        return;
    }
    const std::string reason = book_open(session->book, value);
    if (reason.empty())
        uci_print("info string book %s: %llu entries\n", value.c_str(),
                  static_cast<unsigned long long>(session->book->entries));
    else
        uci_print("info string book %s not used: %s\n", value.c_str(), reason.c_str());
}

// The tables are loaded now, so that the readyok after this line means they are in place;
// no search runs meanwhile (the line waits for it). Each folder's unusable files are named.
void set_syzygy_path(UciSession*, const std::string& value) {
    const bool none = value.empty() || value == EMPTY_TEXT;
    if (!syzygy_available()) {
        if (!none) uci_print("info string Syzygy tablebases are not in this build\n");
        return;
    }
    const bool had        = syzygy_largest() > 0;
    const SyzygyLoad load = syzygy_load(value);
    for (const std::string& file : load.rejected)
        uci_print("info string Syzygy file %s is not a usable table (truncated or foreign)\n",
                  file.c_str());
    if (none) {
        if (had) uci_print("info string Syzygy tablebases released\n");
    } else if (load.largest == 0) {
        uci_print("info string Syzygy tablebases: no tables found in %s\n", value.c_str());
    } else {
        uci_print("info string Syzygy tablebases: %d WDL and %d DTZ tables of up to %d pieces\n",
                  load.wdl_tables, load.dtz_tables, load.largest);
    }
}

void set_syzygy_probe_depth(UciSession* session, const std::string& value) {
    int32_t plies;
    if (read_int32(value, &plies))
        session->syzygy_probe_depth = clamp(plies, 1, SYZYGY_PROBE_DEPTH_MAX);
}

void set_syzygy_probe_limit(UciSession* session, const std::string& value) {
    int32_t men;
    if (read_int32(value, &men))
        session->syzygy_probe_limit = clamp(men, 0, SYZYGY_PROBE_LIMIT_MAX);
}

void set_syzygy_rule50(UciSession* session, const std::string& value) {
    bool on;
    if (read_check(value, &on)) session->syzygy_rule50 = on;
}

void set_limit_strength(UciSession* session, const std::string& value) {
    read_check(value, &session->limit_strength);
}

void set_uci_elo(UciSession* session, const std::string& value) {
    int32_t elo;
    if (read_int32(value, &elo)) session->uci_elo = clamp(elo, SKILL_ELO_MIN, SKILL_ELO_MAX);
}

void set_skill_level(UciSession* session, const std::string& value) {
    int32_t level;
    if (read_int32(value, &level)) session->skill_level = clamp(level, 0, SKILL_LEVEL_MAX);
}

// Pondering needs no setting: the GUI decides when to send go ponder.
void set_ponder(UciSession*, const std::string&) {}

const UciOption options[] = {
    {"Hash", OptionType::SPIN, 48, int(HASH_MIN_MB), int(HASH_MAX_MB), set_hash},
    {"Ponder", OptionType::CHECK, 1, 0, 0, set_ponder},
    {"Move Overhead", OptionType::SPIN, MOVE_OVERHEAD_MS, 0, MOVE_OVERHEAD_MAX_MS,
     set_move_overhead},
    {"MultiPV", OptionType::SPIN, 1, 1, MULTIPV_MAX, set_multipv},
    {"Clear Hash", OptionType::BUTTON, 0, 0, 0, clear_hash},
    {"Threads", OptionType::SPIN, 1, 1, THREADS_MAX, set_threads},
    {"UCI_Chess960", OptionType::CHECK, 0, 0, 0, set_chess960},
    {"OwnBook", OptionType::CHECK, 0, 0, 0, set_own_book},
    {"BookFile", OptionType::STRING, 0, 0, 0, set_book_file, EMPTY_TEXT},
    {"BookBestMove", OptionType::CHECK, 0, 0, 0, set_book_best_move},
    {"SyzygyPath", OptionType::STRING, 0, 0, 0, set_syzygy_path, EMPTY_TEXT},
    {"SyzygyProbeDepth", OptionType::SPIN, 1, 1, SYZYGY_PROBE_DEPTH_MAX, set_syzygy_probe_depth},
    {"Syzygy50MoveRule", OptionType::CHECK, 1, 0, 0, set_syzygy_rule50},
    {"SyzygyProbeLimit", OptionType::SPIN, SYZYGY_PROBE_LIMIT_MAX, 0, SYZYGY_PROBE_LIMIT_MAX,
     set_syzygy_probe_limit},
    {"UCI_LimitStrength", OptionType::CHECK, 0, 0, 0, set_limit_strength},
    {"UCI_Elo", OptionType::SPIN, SKILL_ELO_MIN, SKILL_ELO_MIN, SKILL_ELO_MAX, set_uci_elo},
    {"Skill Level", OptionType::SPIN, SKILL_LEVEL_MAX, 0, SKILL_LEVEL_MAX, set_skill_level},
};

} // namespace

void options_print() {
    for (const UciOption& o : options) {
        switch (o.type) {
        case OptionType::SPIN:
            uci_print("option name %s type spin default %d min %d max %d\n", o.name,
                      o.default_value, o.min, o.max);
            break;
        case OptionType::CHECK:
            uci_print("option name %s type check default %s\n", o.name,
                      o.default_value ? "true" : "false");
            break;
        case OptionType::BUTTON:
            uci_print("option name %s type button\n", o.name);
            break;
        case OptionType::STRING:
            uci_print("option name %s type string default %s\n", o.name, o.default_text);
            break;
        }
    }
}

void options_set(UciSession* session, const TokenList& tokens) {
    OptionSetting setting;
    if (!parse_setoption(tokens, &setting)) return;
    // The loop does not stop at a match, so names must stay distinct even when case is ignored.
    for (const UciOption& o : options)
        if (word_any_case(setting.name, o.name)) o.set(session, setting.value);
}

Skill options_skill(UciSession* session) {
    const int elo =
        session->limit_strength ? session->uci_elo : skill_level_elo(session->skill_level);
    return skill_for_elo(elo, &session->play_random);
}
