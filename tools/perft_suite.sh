#!/usr/bin/env bash
# Runs every line of perft.epd at every listed depth through `tern perft` and reports
# mismatches. Slow (the deepest counts take minutes): a benchmark, not part of the tests.
#   tools/perft_suite.sh [epd-file] [max-depth]
set -uo pipefail
cd "$(dirname "$0")/.."
epd=${1:-tests/data/perft.epd}
max_depth=${2:-99}
tern=./build/tern
[ -x "$tern" ] || { echo "build first: make" >&2; exit 2; }

checked=0 failed=0 nodes=0 start=$SECONDS
while IFS= read -r line; do
    [ -z "$line" ] && continue
    fen=${line%%;*}
    fen=${fen% }
    fields=${line#*;}
    IFS=';' read -ra counts <<< "$fields"
    for field in "${counts[@]}"; do
        read -r label expected <<< "$field"
        depth=${label#D}
        [ "$depth" -le "$max_depth" ] || continue
        got=$("$tern" perft "$fen" "$depth" | sed -n 's/^Nodes searched: //p')
        checked=$((checked + 1))
        if [ "$got" != "$expected" ]; then
            failed=$((failed + 1))
            echo "MISMATCH depth $depth: got ${got:-nothing}, expected $expected: $fen"
        fi
        nodes=$((nodes + ${got:-0}))
    done
done < "$epd"
seconds=$((SECONDS - start))
echo "$checked counts checked, $failed mismatches, $nodes leaves in $seconds s"
[ "$failed" -eq 0 ]
