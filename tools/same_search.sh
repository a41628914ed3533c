#!/usr/bin/env bash
# Fixed-depth searches of two builds compared line for line, timing fields removed: a pure
# speed change must leave every info line and every bestmove as it was.
#   tools/same_search.sh OLD NEW [depth]
set -euo pipefail
old=$1 new=$2 depth=${3:-10}
positions=(
    "startpos"
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "fen 4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19"
    "fen 8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1"
    "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"
)
# Input stays open until each bestmove has arrived: the end of input would end the search.
transcript() {
    coproc ENGINE { timeout 300 "$1"; }
    for p in "${positions[@]}"; do
        printf 'ucinewgame\nposition %s\ngo depth %s\n' "$p" "$depth" >&"${ENGINE[1]}"
        while IFS= read -r line <&"${ENGINE[0]}"; do
            case $line in "info depth"* | bestmove*) echo "$line" ;; esac
            [[ $line == bestmove* ]] && break
        done
    done
    echo quit >&"${ENGINE[1]}"
    wait "$ENGINE_PID" || true
}
strip() { sed -E 's/ (time|nps|hashfull) [0-9]+//g'; }
if diff <(transcript "$old" | strip) <(transcript "$new" | strip); then echo "identical"; else exit 1; fi
