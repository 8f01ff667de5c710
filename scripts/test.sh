#!/usr/bin/env bash
# Builds Orlavex for x86-64 and 32-bit x86 and runs the whole test suite
# against both, then again under AddressSanitizer+UBSan and ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps
# Ardour is the real host of the "ardour" test; without it that test is skipped.
./scripts/install-deps ardour || echo "test.sh: could not install ardour; the Ardour test will be skipped" >&2
# Qtractor (under Xvfb, on JACK's dummy backend) is the real host of the
# "qtractor" test; without them that test is skipped.
./scripts/install-deps qtractor jackd2 xvfb x11-utils ||
  echo "test.sh: could not install qtractor; the Qtractor test will be skipped" >&2
# Chromium draws orlavex-scan's plots in their test; without it only the SVG is checked.
./scripts/install-deps chromium || echo "test.sh: could not install chromium; plots are checked as SVG only" >&2

jobs=$(nproc)
for preset in x86_64 i686 asan tsan; do
  echo "=== $preset ===" >&2
  # The EBU test set is always there in CI: its tests fail, not skip, without it.
  cmake --preset "$preset" -DORLAVEX_REQUIRE_EBU_SET=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# The Debian package and the release archive, made from the x86-64 and i686
# trees and taken apart (label "package", left out by the presets).
echo "=== package ===" >&2
ctest --test-dir build/x86_64 -L package --output-on-failure

# A bounded fuzzing run of the host surface (clang, libFuzzer, ASan+UBSan).
echo "=== fuzz ===" >&2
./fuzz/run.sh 60
# The 25-hour programme (label "long", left out by the presets; about 90 s).
echo "=== long ===" >&2
ctest --test-dir build/x86_64 -L long --output-on-failure
