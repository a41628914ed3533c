#!/usr/bin/env bash
# Plays Tern against a set of UCI opponents through the match runner and prints, per opponent,
# W/D/L with Elo and error bars and the count of protocol faults. A tool to run by hand.
#
#   tools/gauntlet.sh [--tc 10+0.1] [--games 100] [--concurrency 4] [--ponder]
#                     [--opponents "sf1500 sf1800 glaurung"] [--out DIR] [--engine PATH]
#                     [--runner DIR] [--option NAME=VALUE]... [--timemargin MS]
#
# --timemargin is the lateness the runner tolerates before a time forfeit (its default 50 ms).
# --option sets a Tern option for every game (e.g. --option Threads=4), repeatable.
# --engine (or TERN_ENGINE) plays another Tern binary, e.g. an older build to compare with;
# by default the project is built and build/tern plays.
# The match runner (the folder holding match.mjs) is --runner, else MATCH_RUNNER, else the
# shared tools folder beside the project.
# Opponents: sfNNNN (Stockfish limited to UCI_Elo NNNN), stockfish, glaurung, toga2, ethereal.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tc=10+0.1 games=100 concurrency=4 ponder=0 opponents="sf1500 sf1800" out=""
engine=${TERN_ENGINE:-}
runner_args=()
runner_src=${MATCH_RUNNER:-}
tern_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --tc) tc=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --concurrency) concurrency=$2; shift 2 ;;
    --ponder) ponder=1; shift ;;
    --opponents) opponents=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --engine) engine=$2; shift 2 ;;
    --runner) runner_src=$2; shift 2 ;;
    --option) tern_options+=(--a-option "$2"); shift 2 ;;
    --timemargin) runner_args+=(--timemargin "$2"); shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
out=${out:-$root/build/gauntlet-$(date +%Y%m%d-%H%M%S)}

# The runner ships outside the project and may be read-only: unless it is installed already,
# install into a private copy.
runner_src=${runner_src:-$root/../shared/tools/match}
[ -f "$runner_src/match.mjs" ] ||
  { echo "match runner not found in $runner_src: pass --runner DIR or set MATCH_RUNNER" >&2; exit 2; }
runner=$root/build/match-runner
[ -d "$runner_src/node_modules" ] && runner=$runner_src
if [ ! -d "$runner/node_modules" ]; then
  mkdir -p "$root/build"
  rm -rf "$runner" && cp -r "$runner_src" "$runner"
  (cd "$runner" && npm ci --silent)
fi

install_pkg() {
  [ -x "/usr/games/$1" ] && return
  local sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y "$2" >/dev/null
}

opponent_args() {
  case $1 in
    sf*) install_pkg stockfish stockfish
         local elo=${1#sf}
         echo "--b /usr/games/stockfish --b-option Threads=1 --b-option Hash=16"
         [ -n "$elo" ] && echo "--b-name Stockfish-$elo --b-option UCI_LimitStrength=true --b-option UCI_Elo=$elo" ;;
    glaurung) install_pkg glaurung glaurung
         echo "--b /usr/games/glaurung --b-option Threads=1 --b-option OwnBook=false" ;;
    toga2) install_pkg toga2 toga2
         echo "--b /usr/games/toga2" ;;
    ethereal) install_pkg ethereal-chess ethereal-chess
         echo "--b /usr/games/ethereal-chess --b-option Threads=1" ;;
    *) echo "unknown opponent: $1" >&2; exit 2 ;;
  esac
}

if [ -z "$engine" ]; then
  make -C "$root" all >/dev/null
  engine=$root/build/tern
fi
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
ponder_args=()
[ "$ponder" = 1 ] && ponder_args=(--a-ponder --b-ponder)
mkdir -p "$out"

for opp in $opponents; do
  # shellcheck disable=SC2046
  node "$runner/match.mjs" --a "$engine" --a-dir "$out" "${tern_options[@]}" \
    $(opponent_args "$opp") "${ponder_args[@]}" \
    --tc "$tc" --games "$games" --concurrency "$concurrency" "${runner_args[@]}" --log faults \
    --quiet --out "$out/$opp" > "$out/$opp.txt" 2>&1 || true
  node -e '
    const s = require(process.argv[1]);
    const a = s.engines.A, b = s.engines.B;
    const total = (f) => Object.values(f).reduce((x, y) => x + y, 0);
    const num = (x) => (x === null || x === undefined ? "inf" : x.toFixed(0));
    const elo = s.elo === null ? "n/a" : `${num(s.elo)} +/- ${num(s.eloMargin95)}`;
    console.log(`Tern vs ${b.name} (${s.settings.limits}${a.ponder ? ", ponder" : ""}, ` +
      `margin ${s.settings.timeMarginMs} ms): ` +
      `W ${s.wins} D ${s.draws} L ${s.losses} of ${s.played}, Elo ${elo}, ` +
      `Tern faults ${total(a.faults)} ${JSON.stringify(a.faults)}, ` +
      `warnings ${JSON.stringify(a.warnings)}, ` +
      `${b.name} faults ${total(b.faults)} ${JSON.stringify(b.faults)}, ` +
      `nps ${a.nps}, depth ${a.avgDepth}`);
  ' "$out/$opp/summary.json" || tail -n 30 "$out/$opp.txt"
done
echo "Games, logs and summaries: $out"
