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

# The EBU loudness test set: the folder $ORLAVEX_EBU_TEST_SET names, else
# ../shared/ebu-test-set beside this checkout, else beside the checkout this
# one was cloned from (a clean clone made elsewhere). Where it is found, its
# tests must run: they fail, not skip, if its files go missing. Found nowhere
# (a clone from a machine without it), they report skipped.
ebu_set=""
origin=$(git config --get remote.origin.url 2>/dev/null || true)
for candidate in "${ORLAVEX_EBU_TEST_SET:-}" "$PWD/../shared/ebu-test-set" \
                 ${origin:+"$origin/../shared/ebu-test-set"}; do
  if [ -n "$candidate" ] && [ -f "$candidate/cases.tsv" ]; then
    ebu_set=$(cd "$candidate" && pwd)
    break
  fi
done
if [ -n "$ebu_set" ]; then
  ebu_flags=(-DORLAVEX_EBU_TEST_SET="$ebu_set" -DORLAVEX_REQUIRE_EBU_SET=ON)
else
  echo "test.sh: EBU loudness test set not found; its tests will report skipped" >&2
  ebu_flags=(-DORLAVEX_REQUIRE_EBU_SET=OFF)
fi

jobs=$(nproc)
for preset in x86_64 i686 asan tsan; do
  echo "=== $preset ===" >&2
  cmake --preset "$preset" "${ebu_flags[@]}" >/dev/null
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
