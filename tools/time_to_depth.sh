#!/usr/bin/env bash
# Time to a fixed depth at several thread counts, summed over four positions: how much
# sooner helpers bring the main worker to a depth. Each search is a fresh process; a run
# sums the four positions, and the runs of one count alternate with the other counts' so
# that a drifting machine weighs on all alike. The cores the largest count needs should be
# free and reserved (`-c`): the spread between runs is large, so take the median of many.
#   tools/time_to_depth.sh [-r runs] [-c cores] ENGINE [depth] [threads...]
set -euo pipefail
runs=1 cores=
while getopts r:c: flag; do
    case $flag in
    r) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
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
launch=("$engine")
[ -z "$cores" ] || launch=(taskset -c "$cores" "$engine")
# The time of the last report at the depth, from one search in a fresh process whose input
# stays open until its bestmove (an ended input would stop the search). The go waits for
# readyok: a go's clock runs from the moment its line is read, and the table and the
# helpers' caches are built before readyok, which is no search.
search_ms() {
    local line t=0
    coproc ENGINE { "${launch[@]}"; }
    printf 'setoption name Threads value %s\nisready\n' "$1" >&"${ENGINE[1]}"
    while read -r line <&"${ENGINE[0]}" && [ "$line" != readyok ]; do :; done
    printf 'position %s\ngo depth %s\n' "$2" "$depth" >&"${ENGINE[1]}"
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
declare -A sums
for ((r = 0; r < runs; ++r)); do
    for threads in "${counts[@]}"; do
        total=0
        for p in "${positions[@]}"; do
            total=$((total + $(search_ms "$threads" "$p")))
        done
        sums[$threads]+="$total "
    done
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
first=$(median <<<"${sums[${counts[0]}]}")
for threads in "${counts[@]}"; do
    m=$(median <<<"${sums[$threads]}")
    awk -v t="$threads" -v m="$m" -v f="$first" -v all="${sums[$threads]}" -v d="$depth" \
        'BEGIN { printf "threads %s: median %d ms to depth %d (%.2fx)  runs: %s\n", t, m, d, f / m, all }'
done
