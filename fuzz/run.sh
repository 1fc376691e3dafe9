#!/usr/bin/env bash
# Builds the save reader's fuzz target with clang and runs it for SECONDS (default 60) from the seeds in
# fuzz/corpus. Without clang and its fuzzing runtime it says so and stops without failing.
set -euo pipefail
cd "$(dirname "$0")"
seconds="${1:-60}"
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "fuzz: no clang with libFuzzer here; the save reader was not fuzzed"
    exit 0
fi
CXX=clang++ cmake -S . -B ../build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build ../build/fuzz
mkdir -p ../build/fuzz/corpus
# New finds go to build/fuzz/corpus; the checked-in seeds are only read.
../build/fuzz/save_reader_fuzz -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 \
    -print_final_stats=1 ../build/fuzz/corpus corpus
