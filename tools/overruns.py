#!/usr/bin/env python3
"""Counts clock overruns: low-clock and large-increment searches through a pipe, as a GUI
runs them, timing each from writing `go` to reading `bestmove` against the remaining clock.
A measurement to run by hand (timing on a shared machine is noisy), not a test.

  tools/overruns.py [--engine build/tern] [--overheads 0,10,20,50] [--rounds 1]
                    [--threads 1,4] [--sudden 500,1000,2000] [--games 2]

With --sudden, each clock (ms, no increment) is also played out as games of the engine
against itself from the start position, both clocks kept as a GUI keeps them: overruns,
and the least clock left at move 60.
"""
import argparse
import os
import select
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


class Engine:
    def __init__(self, path, workdir):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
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

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def start_engine(path, workdir, overhead, threads):
    engine = Engine(path, workdir)
    engine.send(f"setoption name Move Overhead value {overhead}")
    engine.send(f"setoption name Threads value {threads}")
    return engine


def measure(path, overhead, rounds, threads):
    overruns, worst, count = 0, 0.0, 0
    with tempfile.TemporaryDirectory() as workdir:
        engine = start_engine(path, workdir, overhead, threads)
        for _ in range(rounds):
            for position in POSITIONS:
                for remaining, increment, moves_to_go in CLOCKS:
                    engine.send("ucinewgame")
                    engine.send("position " + position)
                    engine.send("isready")
                    engine.read_until("readyok")
                    side = "b" if " b " in position else "w"
                    clock = f"wtime {remaining} btime {remaining} winc {increment} binc {increment}"
                    go = f"go {clock}" + (f" movestogo {moves_to_go}" if moves_to_go else "")
                    start = time.monotonic()
                    engine.send(go)
                    if engine.read_until("bestmove") is None:
                        raise SystemExit(f"no bestmove for {position} / {go} ({side})")
                    used = (time.monotonic() - start) * 1000
                    count += 1
                    worst = max(worst, used / remaining)
                    if used > remaining:
                        overruns += 1
        engine.close()
    return overruns, count, worst


def sudden_death(path, overhead, threads, start_ms, games, plies=160):
    """Self-play games at start_ms+0: (overruns, searches, least clock at move 60)."""
    overruns, count, at_60 = 0, 0, None
    with tempfile.TemporaryDirectory() as workdir:
        engine = start_engine(path, workdir, overhead, threads)
        for _ in range(games):
            engine.send("ucinewgame")
            clocks, moves = [start_ms, start_ms], []
            for ply in range(plies):
                side = ply % 2
                engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
                engine.send("isready")
                engine.read_until("readyok")
                if ply // 2 + 1 == 60:
                    at_60 = clocks[side] if at_60 is None else min(at_60, clocks[side])
                start = time.monotonic()
                engine.send(f"go wtime {max(1, clocks[0])} btime {max(1, clocks[1])}")
                line = engine.read_until("bestmove")
                if line is None:
                    raise SystemExit(f"no bestmove at ply {ply} of a {start_ms} ms game")
                used = (time.monotonic() - start) * 1000
                count += 1
                if used > clocks[side]:
                    overruns += 1
                clocks[side] = max(0, int(clocks[side] - used))
                move = line.split()[1]
                if move in ("0000", "(none)"):
                    break
                moves.append(move)
        engine.close()
    return overruns, count, at_60


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default=os.path.join(os.path.dirname(__file__), "../build/tern"))
    parser.add_argument("--overheads", default="0,10,20,50")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--threads", default="1")
    parser.add_argument("--sudden", default="", help="start clocks of sudden-death games, ms")
    parser.add_argument("--games", type=int, default=2)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    for threads in (int(x) for x in args.threads.split(",")):
        for overhead in (int(x) for x in args.overheads.split(",")):
            overruns, count, worst = measure(args.engine, overhead, args.rounds, threads)
            print(f"Threads {threads} Move Overhead {overhead:3d} ms: {overruns:3d} overruns in "
                  f"{count} searches, worst {worst * 100:.0f}% of the clock")
            for start_ms in (int(x) for x in args.sudden.split(",") if x):
                overruns, count, at_60 = sudden_death(args.engine, overhead, threads, start_ms,
                                                      args.games)
                print(f"  {start_ms}+0: {overruns:3d} overruns in {count} searches, least clock "
                      f"at move 60 {at_60 if at_60 is not None else '-'} ms")


if __name__ == "__main__":
    main()
