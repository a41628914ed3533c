#!/usr/bin/env bash
# Bench nodes/s of two builds side by side: alternating runs pinned to one core, the median
# of each and their ratio. A shared machine drifts; alternation keeps the pairs comparable.
#   tools/bench_vs.sh OLD NEW [runs] [core] [depth]
set -euo pipefail
old=$1 new=$2 runs=${3:-5} core=${4:-2} depth=${5:-}
rate() { taskset -c "$core" "$1" bench $depth | sed -n 's/^Nodes\/second: //p'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
a=() b=()
for ((i = 0; i < runs; ++i)); do
    a+=("$(rate "$old")")
    b+=("$(rate "$new")")
done
ma=$(printf '%s\n' "${a[@]}" | median)
mb=$(printf '%s\n' "${b[@]}" | median)
echo "old: ${a[*]}  median $ma"
echo "new: ${b[*]}  median $mb"
awk -v a="$ma" -v b="$mb" 'BEGIN { printf "new/old: %.3f\n", b / a }'
