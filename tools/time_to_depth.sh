#!/usr/bin/env bash
# Time to a fixed depth at several thread counts, summed over four positions: how much
# sooner helpers bring the main worker to a depth. Each run is a fresh process; the cores
# the largest thread count needs should be free (the figures mean little on a busy machine).
#   tools/time_to_depth.sh ENGINE [depth] [threads...]
set -euo pipefail
engine=$1 depth=${2:-13}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 4 8)
positions=(
    "startpos"
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
)
# The time of the last report at the depth, from one search in a fresh process whose input
# stays open until its bestmove (an ended input would stop the search).
search_ms() {
    local line t=0
    coproc ENGINE { "$engine"; }
    printf 'setoption name Threads value %s\nisready\nposition %s\ngo depth %s\n' "$1" "$2" \
        "$depth" >&"${ENGINE[1]}"
    while read -r line <&"${ENGINE[0]}"; do
        case $line in
        "info depth $depth "*) t=$(sed -n 's/.* time \([0-9]*\).*/\1/p' <<<"$line") ;;
        bestmove*) break ;;
        esac
    done
    echo quit >&"${ENGINE[1]}"
    wait "$ENGINE_PID" 2>/dev/null || true
    echo "$t"
}
for threads in "${counts[@]}"; do
    total=0
    for p in "${positions[@]}"; do
        total=$((total + $(search_ms "$threads" "$p")))
    done
    echo "threads $threads: ${total} ms to depth $depth"
done
