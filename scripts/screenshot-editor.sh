#!/usr/bin/env bash
# Takes the README's screenshot of the VST 2 editor under Xvfb: the example
# programme played in real time (looped) through the x86-64 build, then the
# editor's window written to docs/editor.png (or the path given).
#   ./scripts/screenshot-editor.sh [OUTPUT.png] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/editor.png}"
seconds="${2:-45}"
cmake --preset x86_64 >/dev/null
cmake --build --preset x86_64 -j 6 --target orlavex-editor-screenshot >/dev/null
ORLAVEX_UI_SCALE="${ORLAVEX_UI_SCALE:-1}" \
  build/x86_64/tests/editor/orlavex-editor-screenshot examples/example-programme.flac "$out" "$seconds"
echo "wrote $out"
