#include "engine/snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/game_state.h"

namespace {

char piece_letter(int piece) {
    static const char letters[] = "PNBRQK";
    char c                      = letters[type_to_index[piece & 0x3F]];
    return (piece & BLACK_BIT) ? c + ('a' - 'A') : c;
}

void add_placement(std::string* text, const Board* board) {
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file_index = 0; file_index < 8; ++file_index) {
            int piece = board_piece_at(board, 8 * rank + file_index);
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty) *text += char('0' + empty);
            empty = 0;
            *text += piece_letter(piece);
        }
        if (empty) *text += char('0' + empty);
        if (rank) *text += '/';
    }
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

std::string position_snapshot_text(const GameState* state) {
    const Board* board = state->current_board;
    std::string text;
    add_placement(&text, board);
    text += state->side_to_move ? " b" : " w";
    // Castling is written as KQkq whatever the rights; the other fields describe the board.
    text += " KQkq";
    text += board->ep_square ? std::string(" ") + square_name[board->ep_square & 63] : " -";
    text += '\n';
    return text;
}

// The text goes to a new file of a unique name beside the old one, which then replaces it
// by a rename: nothing is opened under the file's own name, so a link planted there is
// replaced rather than followed and a FIFO there cannot block, and a reader sees the old
// file or the new one, never half of one. Failures leave the old file and are not reported.
void write_position_snapshot(const GameState* state, const char* file_name) {
    std::string temporary = std::string(file_name) + ".XXXXXX";
    int fd                = mkstemp(temporary.data());
    if (fd < 0) return;
    // mkstemp creates the file private; the snapshot is there for others to read.
    fchmod(fd, 0644);
    bool written = write_all(fd, position_snapshot_text(state));
    if (close(fd) != 0) written = false;
    if (!written || std::rename(temporary.c_str(), file_name) != 0) unlink(temporary.c_str());
}
