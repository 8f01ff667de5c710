#!/usr/bin/env python3
"""Checks that a plug-in library loads on glibc 2.17 and later.

Lists every symbol the library imports, with its version and the library
that version belongs to (readelf's dynamic symbols and version needs), and
fails when
  - a needed library is not libc or libm,
  - an import is versioned above GLIBC_2.17 or not by glibc at all,
  - a strong import carries no version (it would bind to anything),
  - an import is a pthread_* function: before glibc 2.34 those live in
    libpthread, so taken from today's libc they pass a version check and
    still fail to load on older systems.
Weak unversioned references (__gmon_start__, the _ITM_ hooks of the C
start-up files) resolve to null where absent and are allowed.

With --module, the libraries that follow are editor modules (the VST 2
editor, the LV2 UI): they may also need libxcb and libX11 and libcairo and
import their (unversioned) functions, and they may import pthread_* at
their oldest versions: a host that loads an editor runs threads, and
cairo needs libpthread on the systems where it is separate.

Usage: check_imports.py LIBRARY.so... [--module MODULE...]
Exit status: 0 all pass, 1 a library fails, 2 readelf could not read one.
"""

import re
import subprocess
import sys

ALLOWED_LIBRARIES = {"libc.so.6", "libm.so.6"}
MODULE_LIBRARIES = {"libxcb.so.1", "libX11.so.6", "libcairo.so.2"}
MODULE_UNVERSIONED = re.compile(r"^(xcb_|cairo_|X)")
OLDEST_GLIBC = (2, 17, 0)
PTHREAD = re.compile(r"^_*pthread_")
GLIBC_VERSION = re.compile(r"^GLIBC_(\d+)\.(\d+)(?:\.(\d+))?$")
# "  12: 0000000000000000  0 FUNC  GLOBAL DEFAULT  UND free@GLIBC_2.2.5 (2)"
SYMBOL = re.compile(r"^\s*\d+:\s+\S+\s+\d+\s+(\S+)\s+(\S+)\s+\S+\s+UND\s+([^@\s]+)"
                    r"(?:@+(\S+)\s+\((\d+)\))?")
NEEDS_FILE = re.compile(r"File:\s+(\S+)")
NEEDS_NAME = re.compile(r"Name:\s+(\S+)\s+Flags:.*Version:\s+(\d+)")


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True,
                          text=True).stdout


def glibc_version(name):
    m = GLIBC_VERSION.match(name or "")
    return tuple(int(part or 0) for part in m.groups()) if m else None


def check(path, module=False):
    """Problems of one library, printing its imports on the way."""
    problems = []
    allowed = ALLOWED_LIBRARIES | (MODULE_LIBRARIES if module else set())
    dynamic = readelf("-d", path)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    for lib in needed:
        if lib not in allowed:
            problems.append(f"needs {lib} (only {', '.join(sorted(allowed))} allowed)")

    # Version index -> (library, version name), from the version needs.
    versions, current_file = {}, None
    for line in readelf("-V", path).splitlines():
        if (m := NEEDS_FILE.search(line)):
            current_file = m.group(1)
        elif (m := NEEDS_NAME.search(line)):
            versions[m.group(2)] = (current_file, m.group(1))

    imports = 0
    for line in readelf("--dyn-syms", path).splitlines():
        m = SYMBOL.match(line)
        if not m or not m.group(3):
            continue
        kind, bind, name, version, index = m.groups()
        imports += 1
        lib, needed_version = versions.get(index, (None, version))
        print(f"  {name:32} {version or '(unversioned)':14} {lib or '':10} {bind.lower()}")
        if PTHREAD.match(name) and not module:
            problems.append(f"imports {name}: in libpthread, not libc, before glibc 2.34")
        if version is None:
            if module and MODULE_UNVERSIONED.match(name):
                continue
            if bind != "WEAK":
                problems.append(f"imports {name} without a version")
            continue
        if lib not in ALLOWED_LIBRARIES:
            problems.append(f"imports {name}@{version} from {lib or 'an unknown library'}")
        parsed = glibc_version(needed_version)
        if parsed is None:
            problems.append(f"imports {name}@{version}: not a glibc version")
        elif parsed > OLDEST_GLIBC:
            problems.append(f"imports {name}@{version}: newer than GLIBC_2.17")
    if imports == 0:
        problems.append("no imports found: not a dynamically linked library?")
    return problems


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    failed = False
    module = False
    for path in sys.argv[1:]:
        if path == "--module":
            module = True
            continue
        print(f"{path}:")
        try:
            problems = check(path, module)
        except (OSError, subprocess.CalledProcessError) as e:
            print(f"FAILED: cannot read {path}: {e}")
            return 2
        for p in problems:
            print(f"FAILED: {path}: {p}")
        failed = failed or bool(problems)
    if not failed:
        print("PASSED: every import is from libc or libm at GLIBC_2.17 or older"
              + (" (editor modules: and libxcb, libX11, libcairo)" if module else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
