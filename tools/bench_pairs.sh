#!/usr/bin/env bash
# Bench nodes/s of two builds in alternating pairs pinned to one core, the order within a
# pair swapped each time: the median of the pairs' ratios follows a change of a percent on a
# machine whose load drifts more than that between runs.
#   tools/bench_pairs.sh OLD NEW [pairs] [core] [depth]
set -euo pipefail
old=$1 new=$2 pairs=${3:-9} core=${4:-12} depth=${5:-}
rate() { taskset -c "$core" "$1" bench $depth | sed -n 's/^Nodes\/second: //p'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratios=() a=() b=()
for ((i = 0; i < pairs; ++i)); do
    if ((i % 2)); then
        y=$(rate "$new") x=$(rate "$old")
    else
        x=$(rate "$old") y=$(rate "$new")
    fi
    a+=("$x") b+=("$y")
    ratios+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.4f", y / x }')")
done
echo "old: ${a[*]}  median $(printf '%s\n' "${a[@]}" | median)"
echo "new: ${b[*]}  median $(printf '%s\n' "${b[@]}" | median)"
echo "pair ratios: ${ratios[*]}"
echo "new/old, median of pairs: $(printf '%s\n' "${ratios[@]}" | median)"
