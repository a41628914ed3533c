#!/usr/bin/env bash
# Fathom's probe code from Debian's `fathom` source package, unpacked into DEST (default
# third_party/fathom, git-ignored): the build compiles it into the engine, as Debian ships it
# only as a shared library for Linux. apt runs with a configuration of its own under
# DEST's parent (its own source list, state and cache), so nothing on the system changes.
# The mirror is the one the system's own Debian sources name.
#
#   tools/fetch_fathom.sh [DEST]
#
# Exits non-zero, leaving DEST absent, when the source cannot be had.
set -euo pipefail
cd "$(dirname "$0")/.."

DEST=$(realpath -m "${1:-third_party/fathom}")
[[ -f $DEST/src/tbprobe.c ]] && exit 0
SUITE=bookworm

# The first Debian mirror of the system's sources (deb822 or one-line form).
system_mirror() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources \
        2>/dev/null | grep -v -- '-security' | head -n 1 || true)
    [[ -n $uri ]] || uri=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        grep -v -- '-security' | head -n 1 || true)
    echo "$uri"
}

MIRROR=$(system_mirror)
if [[ -z $MIRROR ]]; then
    echo "fetch_fathom: no Debian mirror in the system's apt sources" >&2
    exit 1
fi

# A folder of this run's own beside DEST: builds configured at once each fetch apart, and the
# first to finish puts its copy in place.
mkdir -p "$(dirname "$DEST")"
WORK=$(mktemp -d "$(dirname "$DEST")/.fathom-fetch.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/state/lists/partial" "$WORK/cache/archives/partial" "$WORK/download"
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
SIGNED=""
[[ -f $KEYRING ]] && SIGNED="[signed-by=$KEYRING] "
echo "deb-src ${SIGNED}$MIRROR $SUITE main" >"$WORK/sources.list"
touch "$WORK/state/status"

APT=(apt-get -q -o Dir::Etc::SourceList="$WORK/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State="$WORK/state" -o Dir::State::status="$WORK/state/status"
    -o Dir::Cache="$WORK/cache" -o APT::Sandbox::User=root -o Debug::NoLocking=1)

if ! "${APT[@]}" update >"$WORK/update.log" 2>&1; then
    echo "fetch_fathom: apt-get update failed:" >&2
    tail -n 5 "$WORK/update.log" >&2
    exit 1
fi
if ! (cd "$WORK/download" && "${APT[@]}" source --download-only fathom) >"$WORK/source.log" 2>&1; then
    echo "fetch_fathom: apt-get source fathom failed:" >&2
    tail -n 5 "$WORK/source.log" >&2
    exit 1
fi

DSC=$(ls "$WORK"/download/fathom_*.dsc | head -n 1)
UNPACKED=$WORK/unpacked/fathom
mkdir -p "$WORK/unpacked"
if command -v dpkg-source >/dev/null; then
    dpkg-source --no-check -x "$DSC" "$UNPACKED" >"$WORK/unpack.log" 2>&1
else
    mkdir -p "$UNPACKED"
    tar -xf "$(ls "$WORK"/download/fathom_*.orig.tar.* | head -n 1)" -C "$UNPACKED" \
        --strip-components=1
fi
if [[ ! -f $UNPACKED/src/tbprobe.c ]]; then
    echo "fetch_fathom: no src/tbprobe.c in the package" >&2
    exit 1
fi
# Debian's copy reports a failure after every successful unmapping (an inverted test, then
# perror with a stale errno): once per table released. Its one line is set right here.
sed -i 's/if (!munmap(data, size)) {/if (munmap(data, size) != 0) {/' "$UNPACKED/src/tbprobe.c"
# It also prints an info string of its own for a truncated file, past the engine's output
# lock; the engine names such files itself.
sed -i '/printf("info string Incomplete tablebase file/d' "$UNPACKED/src/tbprobe.c"
# Another build that finished first has put its copy in place: this one is dropped.
mv -T "$UNPACKED" "$DEST" 2>/dev/null || [[ -f $DEST/src/tbprobe.c ]]
echo "fetch_fathom: $(basename "$DSC" .dsc) unpacked into $DEST"
