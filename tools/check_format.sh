#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says, changing nothing:
# lists the files that are not and exits non-zero when there are any.
#   tools/check_format.sh [CLANG_FORMAT]    (default clang-format)
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${1:-${CLANG_FORMAT:-clang-format}}
command -v "$clang_format" >/dev/null || { echo "$clang_format not found" >&2; exit 2; }
[ -f .clang-format ] || { echo "no .clang-format at the project root" >&2; exit 2; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
    "$clang_format" --dry-run -Werror --style=file "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}"
    echo "${#unformatted[@]} of ${#files[@]} files; fix with: clang-format -i FILE..." >&2
    exit 1
fi
echo "${#files[@]} files formatted"
