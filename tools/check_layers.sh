#!/usr/bin/env bash
# Fails on any #include that points up the layers platform < board < movegen < eval < search < engine:
# a folder may include only itself and the folders below it. The libraries alone cannot
# stop it, as the source root is on every include path.
#   tools/check_layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform board movegen eval search engine)
status=0
for ((i = 0; i < ${#layers[@]}; ++i)); do
    for ((j = i + 1; j < ${#layers[@]}; ++j)); do
        if grep -Hn "^#include \"${layers[j]}/" "${layers[i]}"/*.h "${layers[i]}"/*.cpp; then
            echo "${layers[i]}/ includes ${layers[j]}/, a higher layer" >&2
            status=1
        fi
    done
done
exit $status
