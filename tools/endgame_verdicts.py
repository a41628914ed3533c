#!/usr/bin/env python3
"""Checks a match from tools/endgame_openings.epd against the tables' verdicts: per game, the
verdict for Tern's side (from the opening's id) and what Tern made of it. Every won opening
should be won and every held one drawn or better; the others are listed.

    tools/endgame_verdicts.py GAMES.pgn...
"""
import collections
import re
import sys

FLIP = {"wins": "loses", "loses": "wins", "draws": "draws",
        "cursed-wins": "blessed-loses", "blessed-loses": "cursed-wins"}
POINTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}
OUTCOME = {1.0: "won", 0.5: "drew", 0.0: "lost"}


def games(path):
    for block in open(path).read().split("[Event ")[1:]:
        yield dict(re.findall(r'\[(\w+) "([^"]*)"\]', block))


def main():
    for path in sys.argv[1:]:
        counts, misses = collections.Counter(), []
        for tags in games(path):
            tern_white = tags["White"].startswith("Tern")
            verdict = tags["Opening"].split(": white ")[1]
            mine = verdict if tern_white else FLIP[verdict]
            points = POINTS[tags["Result"]]
            outcome = OUTCOME[points if tern_white else 1.0 - points]
            counts[(mine, outcome)] += 1
            if (mine == "wins" and outcome != "won") or (mine == "draws" and outcome == "lost"):
                misses.append(f'  game {tags["Round"]}: {tags["Opening"]}, Tern '
                              f'{"white" if tern_white else "black"}, {tags["Result"]} '
                              f'({tags.get("TerminationDetails", "")})')
        print(path)
        for mine in ("wins", "draws", "loses"):
            row = " ".join(f"{o} {counts[(mine, o)]:3}" for o in ("won", "drew", "lost"))
            print(f"  Tern's side {mine:5}: {row}")
        print(f"  won openings not converted or held ones lost: {len(misses)}")
        print("\n".join(misses))


if __name__ == "__main__":
    main()
