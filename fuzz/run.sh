#!/usr/bin/env bash
# Builds the libFuzzer target with clang (configure preset "fuzz": the
# plug-in's own objects, instrumented for coverage, AddressSanitizer and
# UBSan) and runs it for a bounded time.
#   fuzz/run.sh [seconds] [extra libFuzzer arguments...]
# Seconds default to 60. The seed corpus fuzz/corpus/ is only read; new
# inputs go to build/fuzz/corpus. A crash leaves build/fuzz/crash-* behind
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

out=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 6
mkdir -p "$out/corpus"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$out/orlavex_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$out/" "$@" "$out/corpus" fuzz/corpus
