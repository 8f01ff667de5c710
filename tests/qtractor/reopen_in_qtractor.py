#!/usr/bin/env python3
"""Reopens a saved Qtractor session that holds the Orlavex plug-in and checks
that it comes back unmodified.

A session is written as Qtractor 0.9.31 saves one: an audio track whose
plug-in chain holds Orlavex, with the state chunk of a user's settings
(Deezer, Target -17.5 LUFS, TP Ceiling -2.3 dBTP, Pause on, Transport "Free")
and every parameter's value as the host last read it. Qtractor restores the
chunk into a fresh instance and then sets the saved parameter values; it
takes every value the plug-in announces meanwhile as a user's edit, which
marks the session "[modified]" and asks to save it on quitting. The check
runs once for each Host Updates mode and reads the main window's title some
seconds after the session is open.

Qtractor runs under Xvfb on JACK's dummy backend; the ALSA sequencer it also
wants is not on every machine, so a stand-in (seq_stand_in.c) is preloaded.

Usage: reopen_in_qtractor.py <seq_stand_in.so> <orlavex.so>
Exit status: 0 passed, 1 failed, 77 skipped (Qtractor, JACK, Xvfb or
xwininfo is not installed, or the X server or JACK does not start).
"""

import base64
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
TOOLS = ("qtractor", "jackd", "Xvfb", "xwininfo")
# Host Updates items, in the plug-in's order.
HOST_UPDATES = ("Live", "Once a second", "Off")
SETTLE_SECONDS = 4.0
START_TIMEOUT = 30.0

# The user's settings: Deezer (platform 8), its target and ceiling moved.
PLATFORM, TARGET, CEILING, PAUSED, TRANSPORT = 8, -17.5, -2.3, 1, 0
# Ranges of the controls, to give the host values Qtractor saved.
TARGET_RANGE, CEILING_RANGE = (-30.0, -5.0), (-6.0, 0.0)
PARAM_NAMES = (
    ["Platform", "Target", "TP Ceiling", "Prev Platform", "Next Platform", "Reset", "Pause",
     "Momentary", "Short Term", "Integrated", "Range", "True Peak", "Momentary Max",
     "Short Term Max", "Time", "Gain to Target", "TP Headroom", "TP Over", "Status",
     "TP Status", "Meter vs Target"]
    + [f"History {n}" for n in range(1, 61)]
    + ["Host Updates", "Transport", "PLR", "PSR"])


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def state_chunk(host_updates):
    """The plug-in's state chunk, version 2 (params/state_chunk.h)."""
    body = b"Orlv" + struct.pack("<HHiff", 2, 28, PLATFORM, TARGET, CEILING)
    body += bytes([PAUSED, host_updates, TRANSPORT, 0])
    return body + struct.pack("<I", fnv1a(body))


def qt_config_blob(data):
    """What Qtractor keeps of a chunk: qCompress (a big-endian length, then
    zlib), in base64."""
    return base64.b64encode(struct.pack(">I", len(data)) + zlib.compress(data)).decode()


def normalized(value, lo, hi):
    return (value - lo) / (hi - lo)


def session_xml(name, directory, plugin, host_updates):
    values = {i: 0.0 for i in range(len(PARAM_NAMES))}
    values[0] = PLATFORM / 16.0
    values[1] = normalized(TARGET, *TARGET_RANGE)
    values[2] = normalized(CEILING, *CEILING_RANGE)
    values[6] = float(PAUSED)
    values[81] = host_updates / 2.0
    values[82] = TRANSPORT / 2.0
    params = "\n".join(
        f'      <param name="{n}" index="{i}">{values[i]:g}</param>'
        for i, n in enumerate(PARAM_NAMES))
    return f"""<!DOCTYPE qtractorSession>
<session name="{name}" version="Qtractor 0.9.31">
 <properties>
  <directory>{directory}</directory>
  <description></description>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <state>
  <loop-start>0</loop-start>
  <loop-end>0</loop-end>
  <punch-in>0</punch-in>
  <punch-out>0</punch-out>
 </state>
 <files>
  <audio-list/>
  <midi-list/>
 </files>
 <devices>
  <audio-engine>
   <audio-control>
    <transport-mode>duplex</transport-mode>
    <timebase>1</timebase>
   </audio-control>
   <audio-bus name="Master" mode="duplex">
    <monitor>0</monitor>
    <channels>2</channels>
    <auto-connect>1</auto-connect>
    <input-gain>1</input-gain>
    <input-panning>0</input-panning>
    <input-controllers/>
    <input-plugins/>
    <input-connects/>
    <output-gain>1</output-gain>
    <output-panning>0</output-panning>
    <output-controllers/>
    <output-plugins/>
    <output-connects/>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
  <view>
   <pixels-per-beat>32</pixels-per-beat>
   <horizontal-zoom>100</horizontal-zoom>
   <vertical-zoom>100</vertical-zoom>
   <snap-per-beat>4</snap-per-beat>
   <edit-head>0</edit-head>
   <edit-tail>0</edit-tail>
  </view>
  <track name="Track 1" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>0</mute>
    <solo>0</solo>
    <record>0</record>
    <monitor>0</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <view>
    <height>96</height>
    <background-color>#ccffff</background-color>
    <foreground-color>#667f7f</foreground-color>
   </view>
   <controllers/>
   <clips/>
   <plugins>
    <plugin type="VST2">
     <filename>{plugin}</filename>
     <index>0</index>
     <label>Orlavex</label>
     <preset></preset>
     <direct-access-param>-1</direct-access-param>
     <activated>1</activated>
     <configs>
      <config key="chunk">{qt_config_blob(state_chunk(host_updates))}</config>
     </configs>
     <params>
{params}
     </params>
     <controllers/>
     <editor-pos>0,0</editor-pos>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
"""


def window_titles(env):
    out = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                         text=True).stdout
    return [line.split('"')[1] for line in out.splitlines() if line.count('"') >= 2]


def stop(proc, sig=signal.SIGTERM):
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(sig)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_xvfb(env):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        stop(xvfb)
        return None, None
    env["DISPLAY"] = ":" + number
    return xvfb, number


def reopen(work, env, stand_in, plugin, mode):
    """Opens the session of Host Updates `mode`; returns the window title
    after it settled, or None when Qtractor did not show the session."""
    name = f"orlavex-{mode}"
    directory = os.path.join(work, name)
    os.makedirs(directory)
    path = os.path.join(directory, name + ".qtr")
    with open(path, "w") as f:
        f.write(session_xml(name, directory, plugin, mode))
    qt_env = dict(env, LD_PRELOAD=stand_in)
    log = open(os.path.join(work, name + ".log"), "w")
    qtractor = subprocess.Popen(["qtractor", path], env=qt_env, stdout=log,
                                stderr=subprocess.STDOUT, cwd=work)
    try:
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if any(name in t and "Qtractor" in t for t in window_titles(env)):
                break
            time.sleep(0.25)
        else:
            return None
        time.sleep(SETTLE_SECONDS)
        titles = [t for t in window_titles(env) if name in t and "Qtractor" in t]
        return titles[0] if titles else None
    finally:
        # A modified session asks whether to save on a polite quit.
        stop(qtractor, signal.SIGKILL)
        log.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 1
    stand_in, plugin = (os.path.abspath(a) for a in sys.argv[1:])
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP

    work = tempfile.mkdtemp(prefix="orlavex-qtractor-")
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work,
               JACK_DEFAULT_SERVER=f"orlavex-qtractor-{os.getpid()}", JACK_NO_AUDIO_RESERVATION="1")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    xvfb = jack = None
    try:
        xvfb, display = start_xvfb(env)
        if xvfb is None:
            print("skipped: Xvfb did not start")
            return SKIP
        jack = subprocess.Popen(["jackd", "-n", env["JACK_DEFAULT_SERVER"], "-d", "dummy",
                                 "-r", "48000", "-p", "1024"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        if jack.poll() is not None:
            print("skipped: jackd did not start")
            return SKIP
        failures = []
        for mode, label in enumerate(HOST_UPDATES):
            title = reopen(work, env, stand_in, plugin, mode)
            print(f'Host Updates "{label}": window title {title!r}')
            if title is None:
                failures.append(f'"{label}": Qtractor did not show the session')
            elif "[modified]" in title:
                failures.append(f'"{label}": the reopened session is modified')
        for f in failures:
            print("FAIL: " + f)
        print("passed" if not failures else f"{len(failures)} failed")
        return 1 if failures else 0
    finally:
        stop(jack)
        stop(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
