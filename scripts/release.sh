#!/usr/bin/env bash
# Builds the release files from the tree into build/release/:
#   orlavex_<version>_amd64.deb      the Debian package (plug-in, LV2 bundle,
#                                    orlavex-scan, man page, bash completion,
#                                    documents)
#   orlavex-<version>-linux.tar.gz   both plug-in builds, both LV2 bundles,
#                                    README and LICENSE
# The version is the project version in CMakeLists.txt. Release trees of
# their own (build/release/x86_64, build/release/i686), built as the presets
# build, without tests and benchmarks. JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps

out=$PWD/build/release
jobs=${JOBS:-$(nproc)}
lean=(-DORLAVEX_BUILD_TESTS=OFF -DORLAVEX_BUILD_BENCH=OFF)

cmake --preset i686 -B "$out/i686" "${lean[@]}" -DORLAVEX_BUILD_TOOLS=OFF >/dev/null
cmake --build "$out/i686" -j "$jobs"
cmake --preset x86_64 -B "$out/x86_64" "${lean[@]}" \
  -DORLAVEX_RELEASE_DIR="$out" -DORLAVEX_I686_PLUGIN="$out/i686/orlavex.so" \
  -DORLAVEX_I686_LV2_BUNDLE="$out/i686/orlavex.lv2" >/dev/null
cmake --build "$out/x86_64" -j "$jobs"

# Both plug-ins load on glibc 2.17 and later, or there is no release.
python3 tests/release/check_imports.py "$out/x86_64/orlavex.so" "$out/i686/orlavex.so" \
  "$out/x86_64/orlavex.lv2/orlavex.so" "$out/i686/orlavex.lv2/orlavex.so" >/dev/null

cmake --build "$out/x86_64" --target package release-archive
ls -l "$out"/*.deb "$out"/*.tar.gz
