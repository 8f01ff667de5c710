#!/usr/bin/env bash
# Builds everything and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps
jobs=$(nproc)
for preset in x86_64 i686; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
./build/x86_64/orlavex-scan --platform all examples/example-programme.flac
