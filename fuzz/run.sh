#!/usr/bin/env bash
# Usage: fuzz/run.sh [SECONDS] [BUILD_DIR]
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS (default 60) from its seeds:
# the save reader from fuzz/corpus, the content loader from fuzz/content_corpus. Fails when it cannot
# fuzz (no clang or no fuzzing runtime), when a target does not build, and when a target finds a crash.
# BUILD_DIR: a build of the game configured with clang and -DHALLPASS_FUZZ=ON (CI's sanitizer build) whose
# fuzz targets are built there; by default the `fuzz` preset's own folder, build/fuzz.
set -euo pipefail
seconds="${1:-60}"
build="${2:-}"
if [ -n "$build" ]; then build="$(cd "$build" && pwd)"; fi
cd "$(dirname "$0")"
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed (Debian: clang libclang-rt-14-dev); nothing was fuzzed" >&2
    exit 1
fi
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "fuzz: clang's fuzzing runtime is not installed (Debian: libclang-rt-14-dev); nothing was fuzzed" >&2
    exit 1
fi
if [ -z "$build" ]; then
    (cd .. && cmake --preset fuzz >/dev/null)
    build=../build/fuzz
fi
cmake --build "$build" --target save_reader_fuzz content_loader_fuzz

# target, checked-in seeds, longest input, extra flags (the content target's dictionary of keys, types
# and fields reaches the components' fields sooner)
targets=(
    "save_reader_fuzz corpus 4096"
    "content_loader_fuzz content_corpus 65536 -dict=content.dict"
)
for entry in "${targets[@]}"; do
    read -r target seeds maxlen extra <<<"$entry"
    binary="$build/fuzz/$target"
    if [ ! -x "$binary" ]; then
        echo "fuzz: $target was not built" >&2
        exit 1
    fi
    # New finds go to <build>/fuzz/<target>-corpus; the checked-in seeds are only read.
    mkdir -p "$build/fuzz/$target-corpus"
    echo "fuzz: $target for $seconds s"
    "$binary" -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 -print_final_stats=1 ${extra:-} \
        "$build/fuzz/$target-corpus" "$seeds"
done
