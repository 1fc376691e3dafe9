#!/usr/bin/env bash
# Usage: tools/format-check.sh [--fix]
# Lists the C++ files of src/, tests/, bench/ and fuzz/ that differ from the project's .clang-format and
# fails when there is any; --fix formats them in place instead. Only files git knows are looked at, so
# build folders and scratch files stay out. Needs clang-format (Debian: clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
    "") ;;
    --fix) fix=1 ;;
    *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null; then
    echo "format-check: $format is not installed (Debian: clang-format)" >&2
    exit 2
fi

mapfile -d '' files < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')

if [ "$fix" -eq 1 ]; then
    "$format" -i --style=file -- "${files[@]}"
    echo "format-check: formatted ${#files[@]} files"
    exit 0
fi

differ=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue # deleted in the working tree
    if ! "$format" --style=file --dry-run --Werror -- "$f" >/dev/null 2>&1; then
        differ+=("$f")
    fi
done

if [ "${#differ[@]}" -gt 0 ]; then
    printf '%s\n' "${differ[@]}"
    echo "format-check: ${#differ[@]} of ${#files[@]} files differ from .clang-format (tools/format-check.sh --fix)" >&2
    exit 1
fi
echo "format-check: all ${#files[@]} files follow .clang-format"
