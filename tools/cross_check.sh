#!/usr/bin/env bash
# Every build Tern ships must play the same chess as the native one. Builds static engines
# for other CPUs (and a baseline x86-64 one), runs each under emulation and compares the
# bench signature, a perft, a few evaluations and a few tablebase searches with the native
# engine.
#
#   tools/cross_check.sh [NATIVE_ENGINE]    (default build/tern)
#
# JOBS sets the build parallelism. The Windows build also plays a UCI session through pipes
# under wine; TERN_CROSS_WINDOWS=0 leaves it out.
# Missing toolchains and emulators are installed from Debian's packages.
set -euo pipefail
cd "$(dirname "$0")/.."

NATIVE=$(realpath "${1:-build/tern}")
OUT=$(realpath -m "${TERN_CROSS_DIR:-build-cross}")
JOBS=${JOBS:-$(nproc)}
WINDOWS=${TERN_CROSS_WINDOWS:-1}
LIMIT=600 # seconds for one emulated run: a hang fails instead of stalling CI

# name, compiler, CMake system name, TERN_ARCH, emulator ("-" for none)
TARGETS=(
    "armhf    arm-linux-gnueabihf-g++      Linux   -      qemu-arm"
    "aarch64  aarch64-linux-gnu-g++        Linux   -      qemu-aarch64"
    "i686     i686-linux-gnu-g++           Linux   -      qemu-i386"
    "x86-64   g++                          -       x86-64 qemu-x86_64 -cpu qemu64"
)
[[ $WINDOWS != 1 ]] || TARGETS+=("windows  x86_64-w64-mingw32-g++-posix Windows -      wine64")

START_FEN="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
EVAL_FENS=(
    "$START_FEN"
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"
    "8/5pk1/6p1/1p1P4/1P3P2/6PK/8/8 b - - 0 45"
    "2r3k1/1q3pp1/p3p2p/1p1nP3/3Q4/P4N1P/1P3PP1/3R2K1 w - - 3 28"
    "4k3/8/8/8/8/8/4P3/4K2R w K - 0 1"
)

# Endgame tables probed through a UCI session (where the build has them): a capture into a
# won ending, a position that only the en-passant capture wins, a root the distance-to-zero
# tables rank.
TABLES=$(realpath tests/data/syzygy)
TABLE_FENS=(
    "3r3k/p7/8/3Q4/8/8/8/K7 w - - 0 1"
    "k7/8/8/8/2Pp4/8/8/6K1 b - c3 0 1"
    "7k/8/8/8/8/8/8/KBN5 w - - 0 1"
)

package_of() {
    case $1 in
    arm-linux-gnueabihf-g++) echo g++-arm-linux-gnueabihf ;;
    aarch64-linux-gnu-g++) echo g++-aarch64-linux-gnu ;;
    i686-linux-gnu-g++) echo g++-i686-linux-gnu ;;
    x86_64-w64-mingw32-g++-posix) echo g++-mingw-w64-x86-64 ;;
    qemu-*) echo qemu-user ;;
    wine64) echo wine64 ;;
    g++) echo g++ ;;
    esac
}

# Debian installs wine64 outside PATH unless the wine wrapper package is there too.
wine_command() { command -v wine64 || echo /usr/lib/wine/wine64; }
wineserver_command() { command -v wineserver || echo /usr/lib/wine/wineserver; }

install_missing() {
    local packages=() target name compiler system arch emulator
    for target in "${TARGETS[@]}"; do
        read -r name compiler system arch emulator _ <<<"$target"
        command -v "$compiler" >/dev/null || packages+=("$(package_of "$compiler")")
        if [[ $emulator == wine64 ]]; then
            [[ -x $(wine_command) ]] || packages+=(wine64)
        else
            command -v "$emulator" >/dev/null || packages+=("$(package_of "$emulator")")
        fi
    done
    ((${#packages[@]})) || return 0
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    echo "installing ${packages[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
}

# A static engine alone: no tests, no link-time optimisation (build time matters more here
# than the emulated speed).
build_target() {
    local name=$1 compiler=$2 system=$3 arch=$4
    local args=(-S . -B "$OUT/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
        -DTERN_LTO=OFF -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_EXE_LINKER_FLAGS=-static)
    [[ $system != - ]] && args+=(-DCMAKE_SYSTEM_NAME="$system")
    [[ $arch != - ]] && args+=(-DTERN_ARCH="$arch")
    cmake "${args[@]}" >"$OUT/$name.log" 2>&1 &&
        cmake --build "$OUT/$name" -j "$JOBS" --target tern >>"$OUT/$name.log" 2>&1
}

# What must not differ between builds: node counts and scores, not times.
results() {
    local fen
    "$@" bench 2>&1 | grep '^Nodes searched'
    "$@" perft "$START_FEN" 5 | grep -v -e '^Time' -e '^Nodes/second'
    for fen in "${EVAL_FENS[@]}"; do "$@" eval "$fen"; done
}

# Waits for a line of the engine's answer matching `pattern`; fails after `seconds` of
# silence, at the end of its output, or on a line matching `forbidden`.
expect_line() {
    local pattern=$1 seconds=$2 forbidden=${3:-} line
    while IFS= read -r -t "$seconds" line <&"${ENGINE[0]}"; do
        [[ $line =~ $pattern ]] && return 0
        if [[ -n $forbidden && $line =~ $forbidden ]]; then
            echo "unexpected '$line' while waiting for '$pattern'" >&2
            return 1
        fi
    done
    echo "no line matching '$pattern'" >&2
    return 1
}

send() { printf '%s\n' "$@" >&"${ENGINE[1]}"; }

# A GUI's first exchange through pipes: every answer in time, bestmove only after stop,
# exit on quit. Prints the fixed-depth bestmove for the comparison with the native engine.
uci_session() {
    local line bestmove
    coproc ENGINE { timeout 300 "$@" 2>/dev/null; }
    local engine_pid=$ENGINE_PID
    send uci && expect_line '^uciok$' 30 || return 1
    send isready && expect_line '^readyok$' 30 || return 1
    send "position startpos moves e2e4 e7e5 g1f3" "go depth 8"
    expect_line '^bestmove [a-h][1-8][a-h][1-8][qrbn]?' 120 || return 1
    bestmove=${BASH_REMATCH[0]}
    send "go infinite"
    expect_line '^info depth' 30 || return 1
    sleep 1
    send isready && expect_line '^readyok$' 10 '^bestmove' || return 1
    send stop && expect_line '^bestmove [a-h][1-8][a-h][1-8]' 10 || return 1
    send quit
    while IFS= read -r -t 10 line <&"${ENGINE[0]}"; do :; done
    wait "$engine_pid" || return 1
    echo "$bestmove"
}

# The tables' answer to each of TABLE_FENS at a fixed depth: the loading line, the last
# iteration (timing fields removed) and the bestmove. `path` is the tables' folder as the
# engine names it.
table_session() {
    local path=$1 fen line last
    shift
    coproc ENGINE { timeout 300 "$@" 2>/dev/null; }
    local engine_pid=$ENGINE_PID
    send "setoption name SyzygyPath value $path"
    expect_line '^info string Syzygy.*' 60 || return 1
    echo "${BASH_REMATCH[0]}"
    for fen in "${TABLE_FENS[@]}"; do
        send "position fen $fen" "go depth 7"
        last="" line=""
        while IFS= read -r -t 120 line <&"${ENGINE[0]}"; do
            [[ $line == "info depth "* ]] && last=$line
            [[ $line == bestmove* ]] && break
        done
        [[ $line == bestmove* ]] || return 1
        sed -E 's/ (time|nps) [0-9]+//g' <<<"$last"
        echo "$line"
    done
    send quit
    while IFS= read -r -t 10 line <&"${ENGINE[0]}"; do :; done
    wait "$engine_pid" || return 1
}

check_target() {
    local name=$1 emulator=("${@:2}") engine=$OUT/$1/tern verdict="same as native"
    if [[ $name == windows ]]; then
        emulator=("$(wine_command)")
        engine+=.exe
        # One server for all the runs: a client starting while the last one's server shuts
        # down fails with "Connection reset by peer". It starts in the prefix, which must
        # exist before wine first fills it.
        mkdir -p "$WINEPREFIX"
        "$(wineserver_command)" -p
        "${emulator[@]}" cmd /c exit >/dev/null 2>&1 || true # the prefix, made on first start
    fi
    results timeout "$LIMIT" "${emulator[@]}" "$engine" >"$OUT/$name.out" 2>&1 || true
    local tables=$TABLES
    [[ $name == windows ]] && tables=Z:$TABLES # wine's drive for the root folder
    table_session "$tables" "${emulator[@]}" "$engine" >"$OUT/$name.tables" 2>&1 || true
    if ! diff -q "$OUT/native.out" "$OUT/$name.out" >/dev/null; then
        verdict="differs from native: diff $OUT/native.out $OUT/$name.out"
    elif ! diff -q "$OUT/native.tables" "$OUT/$name.tables" >/dev/null; then
        verdict="tables probe otherwise than native: diff $OUT/native.tables $OUT/$name.tables"
    elif [[ $name == windows ]]; then
        if ! uci_session "${emulator[@]}" "$engine" >"$OUT/$name.uci" 2>"$OUT/$name.uci-errors"; then
            verdict="UCI session failed: $(cat "$OUT/$name.uci-errors")"
        elif ! diff -q "$OUT/native.uci" "$OUT/$name.uci" >/dev/null; then
            verdict="UCI session: go depth 8 differs from native"
        fi
    fi
    echo "$name: $verdict" >"$OUT/$name.verdict"
}

started=$SECONDS
[[ -x $NATIVE ]] || { echo "no native engine at $NATIVE: build it first (make)" >&2; exit 1; }
install_missing
mkdir -p "$OUT"
rm -f "$OUT"/*.verdict
export WINEPREFIX=$OUT/wine WINEDEBUG=-all

results "$NATIVE" >"$OUT/native.out"
table_session "$TABLES" "$NATIVE" >"$OUT/native.tables" ||
    { echo "native: tablebase session failed" >&2; exit 1; }
if [[ $WINDOWS == 1 ]]; then
    uci_session "$NATIVE" >"$OUT/native.uci" || { echo "native: UCI session failed" >&2; exit 1; }
fi
echo "native: $(head -1 "$OUT/native.out")"

# Each target is checked in the background while the next one builds.
checks=()
for target in "${TARGETS[@]}"; do
    read -r name compiler system arch emulator <<<"$target"
    if build_target "$name" "$compiler" "$system" "$arch"; then
        check_target "$name" $emulator &
        checks+=($!)
    else
        echo "$name: build failed (see $OUT/$name.log)" >"$OUT/$name.verdict"
    fi
done
if ((${#checks[@]})); then wait "${checks[@]}"; fi
if [[ $WINDOWS == 1 ]]; then
    "$(wineserver_command)" -k 2>/dev/null || true
fi

cat "$OUT"/*.verdict
echo "cross check: $((SECONDS - started)) s"
! grep -qv 'same as native$' "$OUT"/*.verdict
