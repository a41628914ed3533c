#!/usr/bin/env bash
# Instructions of the bench under callgrind: a count that the machine's load does not move,
# to weigh a speed change before timing it. Needs a build valgrind runs (x86-64-v2, say).
#   tools/callgrind_bench.sh ENGINE [depth] [cache]   (cache: also simulate the caches)
set -euo pipefail
engine=$1 depth=${2:-5} cache=${3:-}
out=$(mktemp /tmp/callgrind.XXXXXX)
valgrind --tool=callgrind ${cache:+--cache-sim=yes} --callgrind-out-file="$out" \
    "$engine" bench "$depth" 2>&1 | grep -E '^Nodes searched|refs|misses' || true
callgrind_annotate "$out" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '2,25p' | cut -c1-150
rm -f "$out"
