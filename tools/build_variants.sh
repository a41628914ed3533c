#!/usr/bin/env bash
# The builds `make` chooses between, each from a copy of the current tree, timed in pairs
# with tools/bench_vs.sh (alternating runs pinned to one core): the measurement behind the
# build rule of the Makefile, to be made once on each new kind of processor.
#   tools/build_variants.sh [dir] [runs] [core]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build-variants}") runs=${2:-9} core=${3:-2}
jobs=${JOBS:-2}
grep -m2 -E '^(vendor_id|cpu family)' /proc/cpuinfo || true
tree() { # a copy of the working tree in $dir/$1
    rm -rf "$dir/$1" && mkdir -p "$dir/$1"
    git ls-files -z | xargs -0 cp --parents -t "$dir/$1"
}
plain() { # $1 name, $2 compiler
    tree "$1"
    cmake -S "$dir/$1" -B "$dir/$1/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$2" \
        -DTERN_ARCH=native -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$dir/$1/build" -j "$jobs" --target tern >/dev/null
}
made() { # $1 name, then make's variables
    local name=$1
    shift
    tree "$name"
    make -C "$dir/$name" JOBS="$jobs" "$@" all >/dev/null
}
plain clang clang++-19
plain gcc g++
made pgo-bolt PGO=1 BOLT=/usr/lib/llvm-19/bin/llvm-bolt
made pgo PGO=1 BOLT=
made gcc-pgo PGO=1 BOLT= ENGINE_CXX=g++
pair() {
    echo "== $1 against $2 (new/old is $1's nodes/s over $2's)"
    tools/bench_vs.sh "$dir/$2/build/tern" "$dir/$1/build/tern" "$runs" "$core" | tail -1
}
pair clang pgo-bolt
pair pgo clang
pair pgo-bolt pgo
pair clang gcc
pair pgo-bolt gcc-pgo
