#!/usr/bin/env python3
"""Runs the LV2 edition of Orlavex inside Ardour 7, headless, and checks
what Ardour reads from its output ports and that a saved session stays
clean while the meter runs.

Ardour finds the bundle through LV2_PATH (a folder holding only a link to
the built orlavex.lv2). ardour7-lua builds a session on the dummy audio
backend (lv2_session.lua) with the backend's 1 kHz test sine through the
plug-in, reads the outputs, saves, lets the meter run for 4 s more, and
then loads one of its presets from Ardour's preset list.
Ardour 7.3's Lua cannot read the session's dirty state, so the probe
preloaded into Ardour (dirty_probe.c) logs every call that marks the
session modified or unmodified (set_dirty, unset_dirty); the Lua script writes its own marks into
the same log. Between "saved" and "marker" nothing may mark it modified;
after "marker" the script's own set_dirty() must show up, proving the
probe sees the calls.

Usage: run_lv2_in_ardour.py <orlavex.lv2 folder> <dirty_probe.so>
Exit status: 0 passed, 1 failed, 77 skipped (Ardour is not installed).
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
LUA_SESSION = "ardour7-lua"
HERE = os.path.dirname(os.path.abspath(__file__))

# Output ports (index: name) and what they must read after 6 s of the
# backend's -18 dBFS 1 kHz sine on both channels, Spotify (target -14,
# ceiling -1), as (value, below, above). A stereo 1 kHz sine reads its peak
# level in LUFS (BS.1770); loudness within 0.1 LU (EBU Tech 3341), true
# peak within +0.2/-0.4 dB (EBU Tech 3341 for true peak).
EXPECTED = {
    11: ("Momentary", -18.0, 0.1, 0.1),
    12: ("Short Term", -18.0, 0.1, 0.1),
    13: ("Integrated", -18.0, 0.1, 0.1),
    15: ("True Peak", -18.0, 0.4, 0.2),
    18: ("Time", 6.0, 1.0, 1.0),
    19: ("Gain to Target", 4.0, 0.1, 0.1),
    21: ("TP Over", 0.0, 0.0, 0.0),
    23: ("Target in Force", -14.0, 0.0, 0.0),
    24: ("TP Ceiling in Force", -1.0, 0.0, 0.0),
    25: ("Status", 6.0, 0.0, 0.0),  # "Turned up (dB)"
    26: ("Status Amount", 4.0, 0.1, 0.1),
    27: ("TP Status", 1.0, 0.0, 0.0),  # "Peaks OK (dB headroom)"
    28: ("TP Status Amount", 17.0, 0.2, 0.4),
}


# After loading the preset "Broadcast EBU R128" through Ardour's preset list:
# Platform 13, its target -23 LUFS and ceiling -1 dBTP in force.
EXPECTED_AFTER_PRESET = {
    4: ("Platform", 13.0, 0.0, 0.0),
    23: ("Target in Force", -23.0, 0.0, 0.0),
    24: ("TP Ceiling in Force", -1.0, 0.0, 0.0),
}


# Time (s) at each stage of the Transport check, with 0.5 s for Ardour's
# block and transport latencies: "Reset on play" chosen while rolling and
# stopped for 1 s measures on from the Reset 11.7 s before; rolling restarts it
# (1.5 s); "While playing" holds it while stopped.
EXPECTED_TRANSPORT = {
    "stopped": (10.0, 99.0),
    "rolled": (1.0, 1.5),
    "held": (1.0, 1.5),
}


def check(label, ports, expected, failures):
    for index, (name, value, below, above) in sorted(expected.items()):
        got = ports.get(index)
        if got is None:
            failures.append(f"{label}: no reading of {name}")
            continue
        print(f"  {label:9} {name:20} {got:10.4f}  expected {value:g} (-{below:g}/+{above:g})")
        if not value - below <= got <= value + above:
            failures.append(f"{label}: {name} reads {got:.4f},"
                            f" expected {value:g} -{below:g}/+{above:g}")


def main():
    if len(sys.argv) != 3:
        print("usage: run_lv2_in_ardour.py <orlavex.lv2> <dirty_probe.so>", file=sys.stderr)
        return 1
    bundle, probe = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.path.isfile(os.path.join(bundle, "manifest.ttl")):
        print(f"FAILED: no LV2 bundle at {bundle}")
        return 1
    lua = shutil.which(LUA_SESSION)
    if lua is None:
        print(f"SKIPPED: Ardour 7 is not installed ({LUA_SESSION} missing)")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="orlavex-ardour-lv2-") as tmp:
        home = os.path.join(tmp, "home")
        lv2_dir = os.path.join(tmp, "lv2")
        os.makedirs(home)
        os.makedirs(lv2_dir)
        os.symlink(bundle, os.path.join(lv2_dir, "orlavex.lv2"))
        log = os.path.join(tmp, "dirty.log")
        env = dict(os.environ)
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"), "LV2_PATH": lv2_dir,
                    "ORLAVEX_SESSION_DIR": os.path.join(tmp, "session"),
                    "ORLAVEX_DIRTY_LOG": log, "LD_PRELOAD": probe})
        env.pop("DISPLAY", None)
        try:
            run = subprocess.run([lua, os.path.join(HERE, "lv2_session.lua")], env=env,
                                 capture_output=True, text=True, timeout=200, cwd=tmp)
        except subprocess.TimeoutExpired:
            print("FAILED: ardour7-lua did not finish within 200 s")
            return 1
        marks = open(log, encoding="utf-8").read().split() if os.path.exists(log) else []

    out = run.stdout.splitlines()
    failures = []
    errors = [line for line in out if line.startswith("error")]
    if run.returncode != 0 or errors or "done" not in out:
        print(run.stdout)
        print(run.stderr)
        print(f"FAILED: ardour7-lua exited {run.returncode}: {'; '.join(errors) or 'no result'}")
        return 1

    ports, after_preset = {}, {}
    current = ports
    for line in out:
        words = line.split()
        if line == "after preset":
            current = after_preset
        elif len(words) >= 3 and words[0] == "port":
            current[int(words[1])] = float(words[2])
    check("measured", ports, EXPECTED, failures)
    times = {w[1]: float(w[2]) for w in (line.split() for line in out)
             if len(w) == 3 and w[0] == "transport"}
    for stage, (low, high) in EXPECTED_TRANSPORT.items():
        got = times.get(stage)
        print(f"  transport {stage:8} Time {got}  expected {low:g} .. {high:g}")
        if got is None or not low <= got <= high:
            failures.append(f"transport {stage}: Time reads {got}, expected {low:g} .. {high:g}")
    if times.get("held") != times.get("rolled"):
        failures.append(f"transport: Time moved while held ({times})")
    check("preset", after_preset, EXPECTED_AFTER_PRESET, failures)

    if "saved" not in marks or "marker" not in marks:
        failures.append(f"the probe's log lacks the script's marks: {marks[-10:]}")
    else:
        saved, marker = marks.index("saved"), marks.index("marker")
        before_save = marks[:saved]
        after_save = marks[saved + 1:marker]
        after_marker = marks[marker + 1:]
        dirtied = after_save.count("set_dirty")
        print(f"  probe: {len(before_save)} calls before saving (last: {before_save[-1:]}),"
              f" {dirtied} set_dirty in the 4 s after saving,"
              f" {after_marker.count('set_dirty')} after the script's own set_dirty")
        if not before_save or before_save[-1] != "unset_dirty":
            failures.append("saving did not mark the session unmodified")
        if dirtied != 0:
            failures.append(f"the session was marked modified {dirtied} times"
                            " in the 4 s after saving")
        if after_marker.count("set_dirty") < 1:
            failures.append("the probe did not see the script's own set_dirty()")

    for f in failures:
        print("FAILED: " + f)
    if failures:
        return 1
    print("PASSED: the LV2 edition measured inside Ardour and the saved session stayed clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
