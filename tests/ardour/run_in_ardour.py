#!/usr/bin/env python3
"""Runs the built Orlavex plug-in inside Ardour 7, headless, and checks what
Ardour reads back from it.

Ardour's own VST scanner indexes a copy of the plug-in, then ardour7-lua
builds a session on the dummy audio backend (meter_session.lua) with two
metered stereo tracks fed by known sines, rolls the transport for several
seconds and prints the plug-in's parameters as Ardour sees them.

With --default-search-path the plug-in is found through Ardour's default
VST 2 search path instead of LXVST_PATH. Ardour 7.3's default, read back from
its configuration with LXVST_PATH unset, is system folders only
(/usr/local/lib64/lxvst ... /usr/lib/vst:/usr/local/lib/vst), no folder in
HOME. So the scanner and ardour7-lua each run in a private mount namespace
(unshare) where a tmpfs lies over /usr/local/lib and the plug-in is copied
into /usr/local/lib/vst: Ardour finds it where `cmake --install --prefix
/usr/local` puts it, and nothing on the machine changes.

Usage: run_in_ardour.py [--default-search-path] <path of orlavex.so>
Exit status: 0 passed, 1 failed, 77 skipped (Ardour is not installed, or no
mount namespace can be made for --default-search-path).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ARDOUR_LIB = "/usr/lib/ardour7"
SCANNER = os.path.join(ARDOUR_LIB, "ardour-vst-scanner")
LUA_SESSION = "ardour7-lua"
HERE = os.path.dirname(os.path.abspath(__file__))
# A folder of Ardour 7.3's default VST 2 search path, and the tree it lies in.
DEFAULT_VST_DIR = "/usr/local/lib/vst"
DEFAULT_VST_TREE = "/usr/local/lib"
# ardour7-lua only trusts a cache entry newer than the plug-in file.
PLUGIN_STAMP = 946684800  # 2000-01-01 00:00:00 UTC

# Plain ranges of the parameters read back (index: (min, max)); Ardour hands
# VST 2 values over normalized, plain = min + norm * (max - min).
RANGES = {
    0: (0.0, 16.0),  # Platform (list index)
    1: (-30.0, -5.0),  # Target, LUFS
    7: (-70.0, 5.0),  # Momentary, LUFS
    8: (-70.0, 5.0),  # Short Term, LUFS
    9: (-70.0, 5.0),  # Integrated, LUFS
    11: (-70.0, 12.0),  # True Peak, dBTP
    14: (0.0, 86400.0),  # Time, s
    15: (-40.0, 40.0),  # Gain to Target, dB
}
NAMES = {0: "Platform", 1: "Target", 7: "Momentary", 8: "Short Term", 9: "Integrated",
         11: "True Peak", 14: "Time", 15: "Gain to Target"}

# Largest gap allowed between the value Ardour's control holds (last announced
# through audioMasterAutomate) and the plug-in's current value: the publishing
# threshold of 0.05 for loudness readings, 0.5 for Time, plus rounding.
ANNOUNCE_SLACK = {0: 1e-3, 1: 1e-3, 7: 0.051, 8: 0.051, 9: 0.051, 11: 0.051, 14: 0.51, 15: 0.051}

# Expected readings after the measured stretch, as (value, below, above).
# "device": the dummy backend's 1 kHz test sine, -18 dBFS peak on both channels,
#   so -18.0 LUFS (BS.1770: a stereo 1 kHz sine reads its peak level in LUFS).
# "singen": Ardour's SinGen at 997 Hz and -20 dB on both channels: -20.0 LUFS.
# Loudness within 0.1 LU (EBU Tech 3341's tolerance), true peak within
# +0.2/-0.4 dB (EBU Tech 3341 for true peak), Target -14 (Spotify, preset 0).
EXPECTED = {
    "device": {1: (-14.0, 0.001, 0.001), 7: (-18.0, 0.1, 0.1), 8: (-18.0, 0.1, 0.1),
               9: (-18.0, 0.1, 0.1), 11: (-18.0, 0.4, 0.2), 15: (4.0, 0.1, 0.1),
               0: (0.0, 0.001, 0.001)},
    "singen": {1: (-14.0, 0.001, 0.001), 7: (-20.0, 0.1, 0.1), 8: (-20.0, 0.1, 0.1),
               9: (-20.0, 0.1, 0.1), 11: (-20.0, 0.4, 0.2), 15: (6.0, 0.1, 0.1),
               0: (0.0, 0.001, 0.001)},
}
# After the platform change: Apple Music (3, -16 LUFS) by the Platform
# parameter on "device", Deezer (8, -15 LUFS) by Ardour's preset menu on "singen".
EXPECTED_AFTER = {
    "device": {0: (3.0, 0.001, 0.001), 1: (-16.0, 0.001, 0.001)},
    "singen": {0: (8.0, 0.001, 0.001), 1: (-15.0, 0.001, 0.001)},
}
# Ardour's own post-fader peak meter: the plug-in passes the sine through.
EXPECTED_PEAK = {"device": -18.0, "singen": -20.0}
PEAK_TOLERANCE = 0.01  # dB


def plain(index, norm):
    lo, hi = RANGES[index]
    return lo + norm * (hi - lo)


def parse(lines):
    """Readings before and after the platform change, peaks, measured cycles."""
    before, after, peaks, errors = {}, {}, {}, []
    current = before
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "param" and len(words) == 5:
            current.setdefault(words[1], {})[int(words[2])] = (float(words[3]), float(words[4]))
        elif words[0] == "peak" and len(words) == 4:
            peaks[words[1]] = (float(words[2]), float(words[3]))
        elif line.startswith("after platform change"):
            current = after
        elif words[0] == "error":
            errors.append(line)
    return before, after, peaks, errors


def check_readings(label, readings, expected, failures):
    for track, table in expected.items():
        for index, (value, below, above) in sorted(table.items()):
            got = readings.get(track, {}).get(index)
            if got is None:
                failures.append(f"{label} {track}: no reading of {NAMES[index]}")
                continue
            control, current = plain(index, got[0]), plain(index, got[1])
            print(f"  {label} {track:6} {NAMES[index]:14} control {control:9.4f}"
                  f"  plug-in {current:9.4f}  expected {value:g} (-{below:g}/+{above:g})")
            for what, v in (("control", control), ("plug-in", current)):
                if not value - below <= v <= value + above:
                    failures.append(f"{label} {track}: {NAMES[index]} ({what}) is {v:.4f},"
                                    f" expected {value:g} -{below:g}/+{above:g}")
            if abs(control - current) > ANNOUNCE_SLACK[index]:
                failures.append(f"{label} {track}: Ardour's {NAMES[index]} control ({control:.4f})"
                                f" lags the plug-in ({current:.4f})")


def in_default_folder(plugin, command):
    """`command` in a private mount namespace where the plug-in lies in
    DEFAULT_VST_DIR on a tmpfs."""
    unshare = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        unshare.append("--map-root-user")
    setup = (f'mount -t tmpfs -o mode=0755 orlavex {DEFAULT_VST_TREE} && '
             f'mkdir {DEFAULT_VST_DIR} && cp "$0" {DEFAULT_VST_DIR}/orlavex.so && '
             f'touch -d @{PLUGIN_STAMP} {DEFAULT_VST_DIR}/orlavex.so && exec "$@"')
    return unshare + ["sh", "-c", setup, plugin] + command


def main():
    args = sys.argv[1:]
    default_path = args[:1] == ["--default-search-path"]
    if default_path:
        args = args[1:]
    if len(args) != 1:
        print("usage: run_in_ardour.py [--default-search-path] <orlavex.so>", file=sys.stderr)
        return 1
    plugin = os.path.abspath(args[0])
    if not os.path.isfile(plugin):
        print(f"FAILED: no plug-in at {plugin}")
        return 1
    lua = shutil.which(LUA_SESSION)
    if lua is None or not os.access(SCANNER, os.X_OK):
        print(f"SKIPPED: Ardour 7 is not installed ({LUA_SESSION} or {SCANNER} missing);"
              " scripts/install-deps ardour could not install it")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="orlavex-ardour-") as tmp:
        home = os.path.join(tmp, "home")
        vst_dir = os.path.join(tmp, "vst")
        os.makedirs(home)
        os.makedirs(vst_dir)
        copy = os.path.join(vst_dir, "orlavex.so")
        shutil.copyfile(plugin, copy)
        os.utime(copy, (PLUGIN_STAMP, PLUGIN_STAMP))

        env = dict(os.environ)
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"), "LXVST_PATH": vst_dir,
                    "ORLAVEX_SESSION_DIR": os.path.join(tmp, "session")})
        env.pop("DISPLAY", None)
        staged = copy

        def wrap(command):
            return in_default_folder(staged, command) if default_path else command

        if default_path:
            for name in ("LXVST_PATH", "VST_PATH"):
                env.pop(name, None)
            copy = os.path.join(DEFAULT_VST_DIR, "orlavex.so")
            probe = subprocess.run(wrap(["true"]), capture_output=True, text=True)
            if probe.returncode != 0:
                print(f"SKIPPED: no private mount namespace for {DEFAULT_VST_DIR}:"
                      f" {probe.stderr.strip()}")
                return SKIP
        scan_env = dict(env, LD_LIBRARY_PATH=ARDOUR_LIB)

        scan = subprocess.run(wrap([SCANNER, "-v", "-f", copy]), env=scan_env,
                              capture_output=True, text=True, timeout=60)
        caches = glob.glob(os.path.join(home, ".cache", "ardour7", "vst", "*.v2i"))
        if scan.returncode != 0 or not caches:
            print(scan.stdout + scan.stderr)
            print(f"FAILED: Ardour's VST scanner did not index the plug-in (exit {scan.returncode})")
            return 1
        with open(caches[0], encoding="utf-8", errors="replace") as f:
            cache = f.read()
        if 'name="Orlavex"' not in cache or 'n_inputs="2"' not in cache:
            print(cache)
            print("FAILED: the scanner's entry does not describe Orlavex with two inputs")
            return 1

        try:
            run = subprocess.run(wrap([lua, os.path.join(HERE, "meter_session.lua")]), env=env,
                                 capture_output=True, text=True, timeout=240, cwd=tmp)
        except subprocess.TimeoutExpired as e:
            print((e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes)
                  else (e.stdout or ""))
            print("FAILED: ardour7-lua did not finish within 240 s")
            return 1
        out = run.stdout.splitlines()
        before, after, peaks, errors = parse(out)

    failures = []
    if run.returncode != 0 or errors or "done" not in out:
        print(run.stdout)
        print(run.stderr)
        failures.append(f"ardour7-lua exited {run.returncode}: {'; '.join(errors) or 'no result'}")
    else:
        for line in out:
            if line.startswith(("chain", "cycles", "preset", "rolling")):
                print("  " + line)
        if "rolling true" not in out:
            failures.append("the transport did not roll")
        check_readings("measured", before, EXPECTED, failures)
        check_readings("switched", after, EXPECTED_AFTER, failures)
        for track in ("device", "singen"):
            got = before.get(track, {}).get(14)
            if got is None or not 5.0 <= plain(14, got[1]) <= 7.0:
                failures.append(f"{track}: Time is not the 6 s measured since Reset: {got}")
            else:
                print(f"  measured {track:6} Time           {plain(14, got[1]):.0f} s")
            for channel, level in enumerate(peaks.get(track, ())):
                print(f"  Ardour peak meter {track} channel {channel}: {level:.4f} dBFS")
                if abs(level - EXPECTED_PEAK[track]) > PEAK_TOLERANCE:
                    failures.append(f"{track}: Ardour's peak meter shows {level:.4f} dBFS"
                                    f" on channel {channel}, expected {EXPECTED_PEAK[track]}")
            if len(peaks.get(track, ())) != 2:
                failures.append(f"{track}: no peak meter reading")

    for f in failures:
        print("FAILED: " + f)
    if failures:
        return 1
    print("PASSED: Orlavex measured inside Ardour as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
