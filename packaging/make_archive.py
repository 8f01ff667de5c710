#!/usr/bin/env python3
"""Writes the release archive orlavex-VERSION-linux.tar.gz.

Layout, under one top folder orlavex-VERSION-linux/:
  x86_64/orlavex.so   i686/orlavex.so   README.md   LICENSE
  x86_64/orlavex-editor.module i686/orlavex-editor.module (the VST 2
                                         editor, beside the plug-in)
  x86_64/orlavex.lv2/ i686/orlavex.lv2/ (the LV2 bundles: orlavex.so,
                                         orlavex_ui.so and the three .ttl files)
The plug-ins are stripped copies of the builds. Entries are sorted, owned by
root and dated SOURCE_DATE_EPOCH when it is set (the time of packing when
not), so with it the same builds give the same archive.

Usage: make_archive.py --version V --output FILE.tar.gz --strip STRIP
                       --plugin ARCH=PATH... [--editor ARCH=PATH...]
                       [--bundle ARCH=DIR...] --doc PATH...
"""

import argparse
import gzip
import io
import os
import subprocess
import sys
import tarfile
import tempfile
import time


def entry(name, data, mode, mtime):
    info = tarfile.TarInfo(name)
    info.size, info.mode, info.mtime = len(data), mode, mtime
    info.uid = info.gid = 0
    info.uname = info.gname = "root"
    return info, io.BytesIO(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--version", required=True)
    ap.add_argument("--output", required=True)
    ap.add_argument("--strip", required=True, help="the strip program")
    ap.add_argument("--plugin", action="append", default=[], metavar="ARCH=PATH")
    ap.add_argument("--editor", action="append", default=[], metavar="ARCH=PATH")
    ap.add_argument("--bundle", action="append", default=[], metavar="ARCH=DIR")
    ap.add_argument("--doc", action="append", default=[], metavar="PATH")
    args = ap.parse_args()

    top = f"orlavex-{args.version}-linux"
    mtime = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    files = []  # (name in the archive, bytes, mode)
    with tempfile.TemporaryDirectory() as tmp:
        for spec in args.plugin:
            arch, _, path = spec.partition("=")
            if not os.path.isfile(path):
                print(f"make_archive.py: no {arch} plug-in at {path}: build that preset first",
                      file=sys.stderr)
                return 1
            stripped = os.path.join(tmp, f"{arch}.so")
            subprocess.run([args.strip, "--strip-unneeded", "-o", stripped, path], check=True)
            with open(stripped, "rb") as f:
                files.append((f"{top}/{arch}/orlavex.so", f.read(), 0o644))
        for spec in args.editor:
            arch, _, path = spec.partition("=")
            if not os.path.isfile(path):
                print(f"make_archive.py: no {arch} editor module at {path}: build that preset first",
                      file=sys.stderr)
                return 1
            stripped = os.path.join(tmp, f"{arch}-editor.module")
            subprocess.run([args.strip, "--strip-unneeded", "-o", stripped, path], check=True)
            with open(stripped, "rb") as f:
                files.append((f"{top}/{arch}/orlavex-editor.module", f.read(), 0o644))
        for spec in args.bundle:
            arch, _, folder = spec.partition("=")
            names = ("manifest.ttl", "orlavex.ttl", "presets.ttl", "orlavex.so", "orlavex_ui.so")
            if not all(os.path.isfile(os.path.join(folder, n)) for n in names):
                print(f"make_archive.py: no complete {arch} LV2 bundle at {folder}:"
                      " build that preset first", file=sys.stderr)
                return 1
            for name in names:
                source = os.path.join(folder, name)
                if name.endswith(".so"):
                    source = os.path.join(tmp, f"{arch}-lv2-{name}")
                    subprocess.run([args.strip, "--strip-unneeded", "-o", source,
                                    os.path.join(folder, name)], check=True)
                with open(source, "rb") as f:
                    files.append((f"{top}/{arch}/orlavex.lv2/{name}", f.read(), 0o644))
    for path in args.doc:
        with open(path, "rb") as f:
            files.append((f"{top}/{os.path.basename(path)}", f.read(), 0o644))

    folders = sorted({os.path.dirname(name) for name, _, _ in files} | {top})
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=mtime) as gz, \
            tarfile.open(fileobj=gz, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for folder in folders:
            info = tarfile.TarInfo(folder)
            info.type, info.mode, info.mtime = tarfile.DIRTYPE, 0o755, mtime
            info.uname = info.gname = "root"
            tar.addfile(info)
        for name, data, mode in sorted(files):
            tar.addfile(*entry(name, data, mode, mtime))
    print(args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
