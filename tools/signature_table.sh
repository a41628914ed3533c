#!/usr/bin/env bash
# Prints the rows of the fixed-depth signature table (tests/protocol/signature_test.cpp) as a
# given engine binary searches them: final depth, score, nodes and bestmove per position.
# Run by hand when a change of search behaviour is intended, and paste the rows.
#
#   tools/signature_table.sh [ENGINE]       (default build/tern)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${1:-$root/build/tern}

# position command | depth
cases=(
  "position startpos|7"
  "position startpos moves e2e4 d7d6 d2d4 g8f6 b1c3|7"
  "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5"
  "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|7"
  "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8|6"
  "position fen 4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19|6"
)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for c in "${cases[@]}"; do
  pos=${c%|*} depth=${c##*|}
  # Input stays open until the bestmove: end of input would stop the search.
  out=$(cd "$dir" && { echo "$pos"; echo "go depth $depth"; sleep 8; } | timeout 60 "$engine" \
        | awk '/^bestmove/ { print; exit } { print }' || true)
  echo "$out" | awk -v pos="$pos" -v depth="$depth" '
    /^info depth/ && / score / {
      for (i = 1; i < NF; i++) {
        if ($i == "depth") d = $(i + 1)
        if ($i == "score") { s = $(i + 2) }
        if ($i == "nodes") n = $(i + 1)
      }
    }
    /^bestmove/ { printf "    {\"%s\", %s, %s, %s, \"%s\"},\n", pos, depth, s, n, $2 }'
done
