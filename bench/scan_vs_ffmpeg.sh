#!/usr/bin/env bash
# Scanning speed: orlavex-scan against ffmpeg's ebur128 filter with true peak
# on the same 10-minute 48 kHz 24-bit stereo WAV (pink noise and a tone).
#
#   bench/scan_vs_ffmpeg.sh [BUILD_DIR]     (default build/x86_64)
#
# Each program runs once to warm the page cache, then RUNS times; the best
# wall-clock time of each is reported. Then, where the build has it,
# scan_decode_bench says where the scan's time goes: the decoding alone on one
# thread, and the plug-in's measuring of the file decoded beforehand against
# the same through the decoding thread (what the decoding adds to the wall
# time). Needs sox and ffmpeg (./scripts/install-deps ffmpeg).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/x86_64}
runs=${RUNS:-5}
scan="$build/orlavex-scan"
[ -x "$scan" ] || { echo "scan_vs_ffmpeg: no $scan; build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "scan_vs_ffmpeg: needs ffmpeg (./scripts/install-deps ffmpeg)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav="$work/ten-minutes.wav"
sox -n -r 48000 -b 24 -c 2 "$wav" synth 600 pinknoise vol 0.25 synth 600 sine mix 997 vol 0.5

best() {  # best wall-clock seconds of "$@" over $runs runs
  "$@" >/dev/null 2>&1
  local best=""
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  printf '%.3f' "$best"
}

t_scan=$(best "$scan" "$wav")
t_ffmpeg=$(best ffmpeg -nostats -hide_banner -i "$wav" -af ebur128=peak=true -f null -)
echo "file:          10 min, 48 kHz, 24-bit stereo WAV ($(du -h "$wav" | cut -f1))"
echo "orlavex-scan:  ${t_scan} s"
echo "ffmpeg ebur128=peak=true:  ${t_ffmpeg} s"
echo "speed-up:      $(awk -v f="$t_ffmpeg" -v s="$t_scan" 'BEGIN { printf "%.1f", f / s }')x"
decode="$build/scan_decode_bench"
if [ -x "$decode" ]; then
  echo "where the scan's time goes (best of $runs):"
  "$decode" "$wav" --inline --runs "$runs" | sed -n '2p' | sed 's/^best of [0-9]*: /  decoding alone, one thread: /'
  "$decode" "$wav" --plugin "$build/orlavex.so" --runs "$runs" | tail -n 2
fi
