#!/usr/bin/env python3
"""Builds the release archive and takes it apart.

  - the build tree's release-archive target writes orlavex-VERSION-linux.tar.gz;
  - it holds exactly x86_64/orlavex.so, i686/orlavex.so, the editor modules
    beside them (orlavex-editor.module), the LV2 bundles x86_64/orlavex.lv2/
    and i686/orlavex.lv2/ (orlavex.so, orlavex_ui.so, manifest.ttl,
    orlavex.ttl, presets.ttl), README.md and LICENSE under one folder
    orlavex-VERSION-linux/;
  - each plug-in binary is an ELF shared object of its machine (x86-64, 32-bit
    x86) and passes the import check;
  - the x86-64 orlavex-scan measures the example programme through the
    archive's x86-64 plug-in.

Usage: check_archive.py BUILD_DIR ARCHIVE VERSION I686_PLUGIN EXAMPLE CHECK_IMPORTS
Exit status: 0 passed, 1 failed, 77 skipped (no i686 build to pack).
"""

import os
import subprocess
import sys
import tarfile
import tempfile

SKIP = 77
# ELF class (byte 4) and machine (bytes 18-19, little-endian) of each build.
MACHINES = {"x86_64": (2, 62), "i686": (1, 3)}
ET_DYN = 3


def elf_kind(path):
    with open(path, "rb") as f:
        head = f.read(20)
    if head[:4] != b"\x7fELF":
        return None
    return head[4], int.from_bytes(head[16:18], "little"), int.from_bytes(head[18:20], "little")


def main():
    if len(sys.argv) != 7:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    build, archive, version, i686_plugin, example, check_imports = sys.argv[1:]
    if not os.path.isfile(i686_plugin):
        print(f"SKIPPED: no i686 plug-in at {i686_plugin}: build the i686 preset first")
        return SKIP
    made = subprocess.run(["cmake", "--build", build, "--target", "release-archive"],
                          capture_output=True, text=True)
    if made.returncode != 0 or not os.path.isfile(archive):
        print(made.stdout + made.stderr)
        print(f"FAILED: the release-archive target did not write {archive}")
        return 1

    failures = []
    top = f"orlavex-{version}-linux"
    bundle = [f"orlavex.lv2/{n}" for n in ("manifest.ttl", "orlavex.ttl", "presets.ttl",
                                            "orlavex.so", "orlavex_ui.so")]
    bundle.append("orlavex-editor.module")
    files = {f"{top}/{name}" for name in ["x86_64/orlavex.so", "i686/orlavex.so", "README.md",
                                          "LICENSE"] + [f"{arch}/{n}" for arch in MACHINES
                                                        for n in bundle]}
    with tarfile.open(archive) as tar, tempfile.TemporaryDirectory() as tmp:
        members = {m.name: m for m in tar.getmembers()}
        regular = {name for name, m in members.items() if m.isfile()}
        print(f"{os.path.basename(archive)}: {' '.join(sorted(members))}")
        if regular != files:
            failures.append(f"files {sorted(regular)}, wanted {sorted(files)}")
        if any(m.uid != 0 or m.gid != 0 for m in members.values()):
            failures.append("entries not owned by root")
        for name in sorted(regular & files):
            path = os.path.join(tmp, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(tar.extractfile(members[name]).read())
        for arch, (elf_class, machine) in MACHINES.items():
            for name in ("orlavex.so", "orlavex.lv2/orlavex.so", "orlavex-editor.module",
                         "orlavex.lv2/orlavex_ui.so"):
                plugin = os.path.join(tmp, top, arch, name)
                if not os.path.isfile(plugin):
                    continue
                if elf_kind(plugin) != (elf_class, ET_DYN, machine):
                    failures.append(f"{arch}/{name} is not a {arch} shared object:"
                                    f" {elf_kind(plugin)}")
                module = ["--module"] if "editor" in name or "_ui" in name else []
                imports = subprocess.run([sys.executable, check_imports, *module, plugin],
                                         capture_output=True, text=True)
                if imports.returncode != 0:
                    failures.append(f"{arch}/{name} fails the import check:\n{imports.stdout}")
        scan = subprocess.run([os.path.join(build, "orlavex-scan"), "--plugin",
                               os.path.join(tmp, top, "x86_64", "orlavex.so"), example],
                              capture_output=True, text=True)
        print(scan.stdout)
        if scan.returncode != 0 or "Integrated" not in scan.stdout:
            failures.append(f"orlavex-scan through the archive's plug-in exited"
                            f" {scan.returncode}: {scan.stderr}")

    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("PASSED: the release archive holds both plug-in builds with their editors,"
              " both LV2 bundles with their UIs,"
              " README and LICENSE")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
