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

With --host-view PROBE.so it runs host_view_session.lua instead, with the
probe preloaded into ardour7-lua (dirty_probe.c), and checks what an Ardour
user meets in the parameter view.

Usage: run_in_ardour.py [--default-search-path | --host-view PROBE.so] <orlavex.so>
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
# Where Ardour keeps its own programs and libraries (Debian: /usr/lib/ardour7);
# $ORLAVEX_ARDOUR_LIB names another.
ARDOUR_LIB = os.environ.get("ORLAVEX_ARDOUR_LIB") or "/usr/lib/ardour7"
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
    82: (0.0, 2.0),  # Transport (list index)
}
NAMES = {0: "Platform", 1: "Target", 7: "Momentary", 8: "Short Term", 9: "Integrated",
         11: "True Peak", 14: "Time", 15: "Gain to Target", 82: "Transport"}

# Largest gap allowed between the value Ardour's control holds (last announced
# through audioMasterAutomate) and the plug-in's current value: the publishing
# threshold of 0.05 for loudness readings, 0.5 for Time, plus rounding.
ANNOUNCE_SLACK = {0: 1e-3, 1: 1e-3, 7: 0.051, 8: 0.051, 9: 0.051, 11: 0.051, 14: 0.51, 15: 0.051,
                  82: 1e-3}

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
    """Readings per stage (stopped, rolled, measured, after the platform
    change), peaks, errors."""
    stages, peaks, errors = {}, {}, []
    current = stages.setdefault("measured", {})
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "param" and len(words) == 5:
            current.setdefault(words[1], {})[int(words[2])] = (float(words[3]), float(words[4]))
        elif words[0] == "peak" and len(words) == 4:
            peaks[words[1]] = (float(words[2]), float(words[3]))
        elif words[0] == "stage" and len(words) == 2:
            current = stages.setdefault(words[1], {})
        elif line.startswith("after platform change"):
            current = stages.setdefault("after", {})
        elif words[0] == "error":
            errors.append(line)
    return stages, peaks, errors


def check_transport(stages, failures):
    """Rolling the transport from a stop restarts the "Reset on play" meter;
    the "Free" meter measures on."""
    stopped, rolled = stages.get("stopped", {}), stages.get("rolled", {})
    try:
        mode = plain(82, stopped["device"][82][1])
        free = plain(82, stopped["singen"][82][1])
        before = {t: plain(14, stopped[t][14][1]) for t in ("device", "singen")}
        after = {t: plain(14, rolled[t][14][1]) for t in ("device", "singen")}
    except KeyError as e:
        failures.append(f"transport: no reading of {e}")
        return
    print(f"  transport: device {mode:g} (1 = Reset on play), singen {free:g} (0 = Free)")
    print(f"  Time stopped / 1 s after rolling: device {before['device']:.0f} / "
          f"{after['device']:.0f} s, singen {before['singen']:.0f} / {after['singen']:.0f} s")
    if abs(mode - 1.0) > 1e-3 or abs(free) > 1e-3:
        failures.append(f"transport: modes read back as {mode:g} and {free:g}, expected 1 and 0")
    if before["device"] < 2.0:
        failures.append(f"transport: the device meter measured {before['device']:.0f} s while"
                        " stopped, expected about 3")
    # Time counts whole seconds: 1 s after a restart it shows at most 1.
    if after["device"] > 1.5 or after["device"] >= before["device"]:
        failures.append(f"transport: the device meter shows {after['device']:.0f} s 1 s after"
                        " rolling: rolling did not restart it")
    if after["singen"] < before["singen"] + 0.5:
        failures.append("transport: the Free meter did not measure on through the roll")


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


class Staged:
    """A temporary HOME with Ardour's scanner cache of the plug-in and the
    environment for ardour7-lua; `wrap` runs a command where Ardour finds the
    plug-in."""

    def __init__(self, tmp, plugin, default_path):
        self.tmp = tmp
        home = os.path.join(tmp, "home")
        vst_dir = os.path.join(tmp, "vst")
        os.makedirs(home)
        os.makedirs(vst_dir)
        self.copy = os.path.join(vst_dir, "orlavex.so")
        shutil.copyfile(plugin, self.copy)
        os.utime(self.copy, (PLUGIN_STAMP, PLUGIN_STAMP))
        self.staged = self.copy
        self.default_path = default_path
        self.home = home
        env = dict(os.environ)
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"), "LXVST_PATH": vst_dir,
                    "ORLAVEX_SESSION_DIR": os.path.join(tmp, "session")})
        env.pop("DISPLAY", None)
        if default_path:
            for name in ("LXVST_PATH", "VST_PATH"):
                env.pop(name, None)
            self.copy = os.path.join(DEFAULT_VST_DIR, "orlavex.so")
        self.env = env

    def wrap(self, command):
        return in_default_folder(self.staged, command) if self.default_path else command

    def scan(self):
        """Ardour's scanner indexes the plug-in; returns an error text or None."""
        if self.default_path:
            probe = subprocess.run(self.wrap(["true"]), capture_output=True, text=True)
            if probe.returncode != 0:
                return SKIP, (f"SKIPPED: no private mount namespace for {DEFAULT_VST_DIR}:"
                              f" {probe.stderr.strip()}")
        scan_env = dict(self.env, LD_LIBRARY_PATH=ARDOUR_LIB)
        scan = subprocess.run(self.wrap([SCANNER, "-v", "-f", self.copy]), env=scan_env,
                              capture_output=True, text=True, timeout=60)
        caches = glob.glob(os.path.join(self.home, ".cache", "ardour7", "vst", "*.v2i"))
        if scan.returncode != 0 or not caches:
            return 1, (scan.stdout + scan.stderr + "\nFAILED: Ardour's VST scanner did not"
                       f" index the plug-in (exit {scan.returncode})")
        with open(caches[0], encoding="utf-8", errors="replace") as f:
            cache = f.read()
        if 'name="Orlavex"' not in cache or 'n_inputs="2"' not in cache:
            return 1, cache + "\nFAILED: the scanner's entry does not describe Orlavex with two inputs"
        return 0, None

    def lua(self, script, extra_env=None):
        """Runs a session script; returns the completed process or None on a timeout."""
        env = dict(self.env, **(extra_env or {}))
        try:
            return subprocess.run(self.wrap([shutil.which(LUA_SESSION), os.path.join(HERE, script)]),
                                  env=env, capture_output=True, text=True, timeout=240,
                                  cwd=self.tmp)
        except subprocess.TimeoutExpired as e:
            print((e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes)
                  else (e.stdout or ""))
            print(f"FAILED: ardour7-lua did not finish {script} within 240 s")
            return None


def measured_session(staged):
    """meter_session.lua: the readings of two metered tracks, and a platform
    change two ways."""
    run = staged.lua("meter_session.lua")
    if run is None:
        return 1
    out = run.stdout.splitlines()
    stages, peaks, errors = parse(out)
    before, after = stages.get("measured", {}), stages.get("after", {})

    failures = []
    if run.returncode != 0 or errors or "done" not in out:
        print(run.stdout)
        print(run.stderr)
        failures.append(f"ardour7-lua exited {run.returncode}: {'; '.join(errors) or 'no result'}")
    else:
        for line in out:
            if line.startswith(("chain", "cycles", "preset", "rolling", "stopped")):
                print("  " + line)
        if "rolling true" not in out or "stopped true" not in out:
            failures.append("the transport did not stand and then roll")
        check_transport(stages, failures)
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


def dirty_calls(log_lines):
    """set_dirty calls between "mark saved MODE" and "mark end MODE", per mode."""
    counts, mode = {}, None
    for line in log_lines:
        if line.startswith("mark saved "):
            mode = line[len("mark saved "):]
            counts[mode] = 0
        elif line.startswith("mark end "):
            mode = None
        elif line == "set_dirty" and mode is not None:
            counts[mode] += 1
    return counts


def host_view(staged, probe):
    """host_view_session.lua with the dirty probe preloaded: the descriptors
    Ardour builds from the parameter properties, a button, a saved session's
    dirtiness in each Host Updates mode and the controls after a reload."""
    log = os.path.join(staged.tmp, "dirty.log")
    run = staged.lua("host_view_session.lua", {"ORLAVEX_DIRTY_LOG": log, "LD_PRELOAD": probe})
    if run is None:
        return 1
    out = run.stdout.splitlines()
    failures = []
    if run.returncode != 0 or "done" not in out or any(l.startswith("error") for l in out):
        print(run.stdout)
        print(run.stderr)
        print(f"FAILED: ardour7-lua exited {run.returncode}")
        return 1
    descs, pressed, restored = {}, None, None
    for line in out:
        words = line.split()
        if words[:1] == ["desc"]:
            descs[int(words[1])] = words[2:]
            print("  " + line)
        elif words[:1] == ["pressed"]:
            pressed = (int(words[1]), int(words[2]))
        elif words[:1] == ["restored"]:
            restored = [float(w) for w in words[1:]]
    # Ardour takes a descriptor's range as the range of the values it sends
    # to setParameter: every one must stay [0, 1].
    for index, d in sorted(descs.items()):
        if (float(d[0]), float(d[1])) != (0.0, 1.0):
            failures.append(f"parameter {index}: Ardour's range is {d[0]}..{d[1]}, not 0..1")
    for index in (3, 4, 5, 6):
        if descs.get(index, [None] * 3)[2] != "true":
            failures.append(f"parameter {index}: Ardour does not show it as a switch")
    for index in (0, 1, 2, 9, 81):
        if descs.get(index, [None] * 3)[2] != "false":
            failures.append(f"parameter {index}: Ardour shows it as a switch")
    stepped = {0: 17, 1: 51, 2: 61, 81: 3}  # values Ardour steps through
    for index, steps in stepped.items():
        if index not in descs or int(descs[index][5]) != steps:
            failures.append(f"parameter {index}: Ardour steps through"
                            f" {descs.get(index, ['?'] * 6)[5]} values, expected {steps}")
    if descs.get(0, [""] * 7)[6:] != ["Delivery", "Platform"]:
        failures.append(f"Platform is labelled {' '.join(descs.get(0, [''] * 7)[6:])!r}")
    print(f"  Next Platform pressed {pressed[0] if pressed else '?'} times: platform"
          f" {pressed[1] if pressed else '?'}")
    if pressed != (3, 3):
        failures.append(f"three presses of Next Platform from Spotify gave {pressed}, expected 3")

    with open(log, encoding="utf-8") as f:
        counts = dirty_calls(f.read().splitlines())
    for mode in ("Off", "Once a second", "Live"):
        print(f"  Host Updates {mode!r}: {counts.get(mode, '?')} set_dirty calls in the 4 s"
              " after a save")
    if counts.get("Off") != 0:
        failures.append(f"a session saved with Host Updates Off was marked dirty again"
                        f" ({counts.get('Off')} set_dirty calls)")
    # The probe sees Ardour's calls at all: in "Live" every announcement is one.
    if not counts.get("Live"):
        failures.append("no set_dirty call seen with Host Updates Live: the probe saw nothing")

    expected = [8.0, -17.5, -2.3, 0.0, 2.0]  # Deezer, Target, TP Ceiling, Pause, Host Updates
    print(f"  after loading the session again: {restored}")
    if restored is None or any(abs(a - b) > 1e-3 for a, b in zip(restored, expected)):
        failures.append(f"the loaded session has {restored}, saved {expected}")

    print(f"  reopened: {counts.get('Reopened', '?')} set_dirty calls in the 2 s after loading")
    if counts.get("Reopened") != 0:
        failures.append(f"the reopened session was marked dirty ({counts.get('Reopened')}"
                        " set_dirty calls)")

    for f in failures:
        print("FAILED: " + f)
    if failures:
        return 1
    print("PASSED: Orlavex's parameter view in Ardour as expected")
    return 0


def main():
    args = sys.argv[1:]
    default_path = args[:1] == ["--default-search-path"]
    if default_path:
        args = args[1:]
    probe = None
    if args[:1] == ["--host-view"] and len(args) >= 2:
        probe = os.path.abspath(args[1])
        args = args[2:]
    if len(args) != 1:
        print("usage: run_in_ardour.py [--default-search-path | --host-view PROBE.so] <orlavex.so>",
              file=sys.stderr)
        return 1
    plugin = os.path.abspath(args[0])
    if not os.path.isfile(plugin):
        print(f"FAILED: no plug-in at {plugin}")
        return 1
    if shutil.which(LUA_SESSION) is None or not os.access(SCANNER, os.X_OK):
        print(f"SKIPPED: Ardour 7 is not installed ({LUA_SESSION} or {SCANNER} missing);"
              " scripts/install-deps ardour could not install it")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="orlavex-ardour-") as tmp:
        staged = Staged(tmp, plugin, default_path)
        code, text = staged.scan()
        if code != 0:
            print(text)
            return code
        return host_view(staged, probe) if probe else measured_session(staged)


if __name__ == "__main__":
    sys.exit(main())
