#!/usr/bin/env python3
"""Writes a file of 4-man endgame openings for matches (EPD lines with an id naming the
material and the tables' verdict for white), classified by Debian's fathom.

    tools/endgame_openings.py TERN TABLES OUT [--seed N]

Positions are random placements that the engine accepts, with no capture for the side to
move (the ending itself is what is played); per material about half are won for white, the
stronger side, where the material has other verdicts too.
"""
import random
import subprocess
import sys

# material (white's men, black's men), positions wanted
MATERIAL = [
    ("KQ", "KR", 18), ("KR", "KB", 16), ("KR", "KN", 16), ("KP", "K", 18),
    ("KBN", "K", 14), ("KQ", "KP", 18),
]


FLIP = {"Win": "Loss", "Loss": "Win", "Draw": "Draw", "CursedWin": "BlessedLoss",
        "BlessedLoss": "CursedWin"}
WORDS = {"Win": "wins", "Loss": "loses", "Draw": "draws", "CursedWin": "cursed-wins",
         "BlessedLoss": "blessed-loses"}


def placement(white, black, rng):
    board = {}
    for colour, men in (("w", white), ("b", black)):
        for man in men:
            while True:
                square = rng.randrange(64)
                rank = square // 8
                if square in board or (man == "P" and rank in (0, 7)):
                    continue
                board[square] = man if colour == "w" else man.lower()
                break
    return board


def fen_of(board, side):
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            man = board.get(rank * 8 + file)
            if man:
                row += (str(empty) if empty else "") + man
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + f" {side} - -"


def legal_quiet(tern, board, fen):
    """The engine takes the position and the side to move has no capture."""
    out = subprocess.run([tern, "perft", fen + " 0 1", "1"], capture_output=True, text=True).stdout
    if "Nodes searched" not in out or "refused" in out:
        return False
    for line in out.splitlines():
        move = line.split(":")[0].strip()
        if len(move) >= 4 and move[2] in "abcdefgh" and move[3] in "12345678":
            if (ord(move[2]) - 97) + 8 * (int(move[3]) - 1) in board:
                return False
    return "Nodes searched: 0" not in out


def verdict(tables, fen):
    out = subprocess.run(["/usr/games/fathom", f"--path={tables}", fen + " 0 1"],
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith('[WDL "'):
            return line.split('"')[1]
    return None


def main():
    tern, tables, path = sys.argv[1:4]
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 1
    rng = random.Random(seed)
    lines = []
    for white, black, wanted in MATERIAL:
        name = f"{white}v{black}"
        wins, others, seen = [], [], set()
        # Half won for white (the stronger side), half not, where the material has both.
        while len(wins) + len(others) < wanted and len(seen) < 20000:
            board = placement(white, black, rng)
            side = rng.choice("wb")
            fen = fen_of(board, side)
            if fen in seen:
                continue
            seen.add(fen)
            if not legal_quiet(tern, board, fen):
                continue
            wdl = verdict(tables, fen)
            if wdl is None:
                continue
            white_wdl = wdl if side == "w" else FLIP[wdl]
            bucket = wins if white_wdl == "Win" else others
            if len(bucket) < (wanted + 1) // 2 or len(seen) > 5000:
                bucket.append((fen, white_wdl))
        for i, (fen, white_wdl) in enumerate(wins + others):
            lines.append(f'{fen} id "{name} {i + 1}: white {WORDS[white_wdl]}";')
    with open(path, "w") as out:
        out.write("# 4-man endings: EPD, id = material and the tables' verdict for white, the\n")
        out.write("# stronger side (Debian's fathom). Made by\n")
        out.write("# tools/endgame_openings.py build/tern tests/data/syzygy " + path + "\n")
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
