#!/usr/bin/env bash
# Builds Orlavex for x86-64 and 32-bit x86 and runs the whole test suite
# against both, then again under AddressSanitizer+UBSan and ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps

jobs=$(nproc)
for preset in x86_64 i686 asan tsan; do
  echo "=== $preset ===" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
