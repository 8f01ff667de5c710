#!/usr/bin/env bash
# Builds the libFuzzer target with clang (plug-in and loudness sources compiled
# into it, instrumented for coverage, AddressSanitizer and UBSan) and runs it
# for a bounded time.
#   fuzz/run.sh [seconds] [extra libFuzzer arguments...]
# Seconds default to 60. The seed corpus fuzz/corpus/ is only read; new
# inputs go to build/fuzz/corpus. A crash leaves build/fuzz/crash-* behind
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

out=build/fuzz
mkdir -p "$out/corpus"

# The sources the plug-in is built from, read from the top CMakeLists.txt so
# that the fuzzer follows the build.
sources=$(awk '
  /^set\(ORLAVEX_PLUGIN_SOURCES/ { take = 1; next }
  /^add_library\(orlavex_loudness STATIC/ { take = 1; next }
  take && /\)/ { sub(/\).*/, ""); if ($0 ~ /[^ ]/) print; take = 0; next }
  take { print }
' CMakeLists.txt | tr -s ' \n' '\n' | grep -v '^$')
[ -n "$sources" ] || { echo "fuzz/run.sh: no sources found in CMakeLists.txt" >&2; exit 1; }

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -fno-fast-math -ffp-contract=off
  -Wall -Wextra -Wpedantic -Werror
  -I. -Iinclude)
clang++ "${flags[@]}" -o "$out/orlavex_fuzzer" fuzz/orlavex_fuzzer.cpp $sources

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$out/orlavex_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$out/" "$@" "$out/corpus" fuzz/corpus
