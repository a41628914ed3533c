#!/usr/bin/env python3
"""Counts clock overruns as a GUI meets them. A measurement to run by hand (timing on a shared
machine is noisy), not a test.

searches mode: low-clock and large-increment searches through a pipe, each timed from writing
`go` to reading `bestmove` against the remaining clock, per Move Overhead and thread count.

games mode: whole self-play games (sudden death or with an increment) between two engine
processes (or one playing both sides), the clocks kept as a GUI keeps them: each move's wall
time from writing `go` to reading `bestmove` is taken off the mover's clock, and a move longer
than the clock left (plus --margin) loses on time and ends the game. A game also ends when the
engine has no move to give (mate or stalemate) or at --plies; there is no draw adjudication,
so a drawn game plays on to the cap. Per time control, overhead and thread count it prints
games, losses on time, the least clock left after any move (negative: the worst overrun), the
clock left after move 60 (median and least over the games that reach it; per game the lower of
the two sides) and the plies played (opening moves included).

  tools/overruns.py [--engine build/tern] [--overheads 0,10,20,50] [--threads 1,4]
                    [--cpus 0,1] [--mode searches] [--rounds 1]
  tools/overruns.py --mode games [--tc 0.5+0,1+0,2+0] [--games 10] [--plies 160]
                    [--processes 2] [--margin 0] [--overheads ...] [--threads ...] [--cpus ...]

--cpus runs the engines under taskset on those cores (e.g. two cores shared with other work).
"""
import argparse
import os
import select
import statistics
import subprocess
import tempfile
import time

POSITIONS = [
    "startpos",
    "startpos moves e2e4 d7d6 d2d4 g8f6 b1c3",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
]
# (remaining ms, increment ms, moves to go) for the side to move
CLOCKS = [
    (100, 1000, 0), (50, 1000, 0), (200, 2000, 0), (30, 500, 0), (300, 100, 0),
    (80, 10, 0), (150, 0, 1), (400, 0, 1), (60, 600, 1), (1000, 10, 0),
]
# Game openings from the start position, varied so that self-play games differ.
OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",
    "c2c4 e7e5 b1c3 g8f6 g2g3 d7d5",
    "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4",
    "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5",
    "g1f3 d7d5 g2g3 g8f6 f1g2 c7c6",
]
MOVE_NUMBER = 60


class Engine:
    def __init__(self, path, workdir, cpus=None):
        command = ["taskset", "-c", cpus, path] if cpus else [path]
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     cwd=workdir, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())

    def read_until(self, prefix, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                if line.decode(errors="replace").startswith(prefix):
                    return line.decode(errors="replace")
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk

    def ready(self):
        self.send("isready")
        if self.read_until("readyok") is None:
            raise SystemExit("no readyok")

    def configure(self, overhead, threads):
        # Timing starts only after readyok, so building helpers is not charged to a move
        # unless the engine defers it to the next go.
        self.send(f"setoption name Move Overhead value {overhead}")
        self.send(f"setoption name Threads value {threads}")
        self.ready()

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def measure_searches(args, overhead, threads):
    overruns, worst, count = 0, 0.0, 0
    with tempfile.TemporaryDirectory() as workdir:
        engine = Engine(args.engine, workdir, args.cpus)
        engine.configure(overhead, threads)
        for _ in range(args.rounds):
            for position in POSITIONS:
                for remaining, increment, moves_to_go in CLOCKS:
                    engine.send("ucinewgame")
                    engine.send("position " + position)
                    engine.ready()
                    clock = f"wtime {remaining} btime {remaining} winc {increment} binc {increment}"
                    go = f"go {clock}" + (f" movestogo {moves_to_go}" if moves_to_go else "")
                    start = time.monotonic()
                    engine.send(go)
                    if engine.read_until("bestmove") is None:
                        raise SystemExit(f"no bestmove for {position} / {go}")
                    used = (time.monotonic() - start) * 1000
                    count += 1
                    worst = max(worst, used / remaining)
                    if used > remaining:
                        overruns += 1
        engine.close()
    return f"{overruns:8d} {count:8d} {worst * 100:5.0f}%"


def parse_tc(text):
    base, _, increment = text.partition("+")
    return float(base) * 1000, float(increment or 0) * 1000


def play_game(engines, opening, base, increment, args):
    """Plays one game; returns (lost on time, least clock left, clock at move 60 or None, plies)."""
    moves = opening.split()
    clocks = [base, base]  # white, black
    least = base
    at_move = [None, None]
    for engine in engines:
        engine.send("ucinewgame")
        engine.ready()
    while len(moves) < args.plies:
        side = len(moves) % 2
        number = len(moves) // 2 + 1  # the mover's move number, opening moves included
        engine = engines[side]
        wtime, btime = (max(1, int(c)) for c in clocks)
        start = time.monotonic()
        engine.send(f"position startpos moves {' '.join(moves)}\n"
                    f"go wtime {wtime} btime {btime} winc {increment:.0f} binc {increment:.0f}")
        answer = engine.read_until("bestmove", timeout=clocks[side] / 1000 + 10)
        used = (time.monotonic() - start) * 1000
        if answer is None:
            raise SystemExit(f"no bestmove after {' '.join(moves)}")
        clocks[side] -= used
        least = min(least, clocks[side])
        if clocks[side] < -args.margin:
            return True, least, None, len(moves)
        clocks[side] = max(clocks[side], 0) + increment
        words = answer.split()
        move = words[1] if len(words) > 1 else "0000"
        if move in ("0000", "(none)"):
            break
        moves.append(move)
        if number == MOVE_NUMBER:
            at_move[side] = clocks[side]
    reached = None if None in at_move else min(at_move)
    return False, least, reached, len(moves)


def measure_games(args, tc, overhead, threads):
    base, increment = parse_tc(tc)
    losses, least, reached, plies = 0, base, [], 0
    with tempfile.TemporaryDirectory() as workdir:
        engines = [Engine(args.engine, workdir, args.cpus) for _ in range(args.processes)]
        for engine in engines:
            engine.configure(overhead, threads)
        for game in range(args.games):
            # Alternate which process has white, so neither one always moves first.
            pair = engines if game % 2 == 0 else engines[::-1]
            if len(pair) == 1:
                pair = pair * 2
            lost, game_least, game_reached, game_plies = play_game(
                pair, OPENINGS[game % len(OPENINGS)], base, increment, args)
            losses += lost
            least = min(least, game_least)
            plies += game_plies
            if game_reached is not None:
                reached.append(game_reached)
        for engine in engines:
            engine.close()
    median = f"{statistics.median(reached):7.0f}" if reached else f"{'-':>7}"
    lowest = f"{min(reached):7.0f}" if reached else f"{'-':>7}"
    return (f"{args.games:5d} {losses:6d} {least:8.1f} {median} {lowest} {len(reached):5d} "
            f"{plies:6d}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    default_engine = os.path.join(os.path.dirname(__file__), "../build/tern")
    parser.add_argument("--engine", default=default_engine)
    parser.add_argument("--mode", choices=["searches", "games"], default="searches")
    parser.add_argument("--overheads", default="0,10,20,50")
    parser.add_argument("--threads", default="1")
    parser.add_argument("--cpus", help="cores for taskset -c, e.g. 0,1")
    parser.add_argument("--rounds", type=int, default=1, help="searches: passes over the set")
    parser.add_argument("--tc", default="0.5+0,1+0,2+0", help="games: BASE+INC in seconds")
    parser.add_argument("--games", type=int, default=10, help="games: per table row")
    parser.add_argument("--plies", type=int, default=160, help="games: ply cap")
    parser.add_argument("--processes", type=int, choices=[1, 2], default=2,
                        help="games: one engine process per side, or one for both")
    parser.add_argument("--margin", type=float, default=0,
                        help="games: ms late a move may be before it loses on time")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    overheads = [int(x) for x in args.overheads.split(",")]
    threads_list = [int(x) for x in args.threads.split(",")]
    if args.mode == "searches":
        print(f"searches ({len(POSITIONS) * len(CLOCKS) * args.rounds} per row)")
        print("overhead threads overruns searches worst")
        for overhead in overheads:
            for threads in threads_list:
                row = measure_searches(args, overhead, threads)
                print(f"{overhead:8d} {threads:7d} {row}", flush=True)
    else:
        print(f"games (self-play, {args.processes} process(es), ply cap {args.plies}, "
              f"margin {args.margin:g} ms; clocks in ms)")
        print(f"{'tc':>7} overhead threads games losses min_left m60_med m60_min m60_n  plies")
        for tc in args.tc.split(","):
            for overhead in overheads:
                for threads in threads_list:
                    row = measure_games(args, tc, overhead, threads)
                    print(f"{tc:>7} {overhead:8d} {threads:7d} {row}", flush=True)


if __name__ == "__main__":
    main()
