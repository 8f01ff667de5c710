#!/usr/bin/env python3
"""Builds the Debian package from a build tree and takes it apart.

  - cpack makes orlavex_VERSION_amd64.deb (into a temporary folder);
  - its control fields name the package, the project version and amd64;
  - dpkg-deb -x into a temporary root gives the plug-in in /usr/lib/vst, the
    LV2 bundle in /usr/lib/lv2/orlavex.lv2, the tool in /usr/bin, its man page and bash completion, the README, the
    copyright file and the changelog;
  - that orlavex-scan, run on the example programme without --plugin, loads
    the extracted plug-in (the dynamic loader's LD_DEBUG=files log names it)
    and prints what the build tree's tool prints;
  - the extracted plug-ins (both editions) pass the import check;
  - lintian reports no error and no warning.

Usage: check_package.py BUILD_DIR VERSION EXAMPLE CHECK_IMPORTS
Exit status: 0 passed, 1 failed, 77 skipped (dpkg-deb or lintian missing).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
CONTENTS = [
    "usr/lib/vst/orlavex.so",
    "usr/lib/vst/orlavex-editor.module",
    "usr/lib/lv2/orlavex.lv2/orlavex_ui.so",
    "usr/lib/lv2/orlavex.lv2/orlavex.so",
    "usr/lib/lv2/orlavex.lv2/manifest.ttl",
    "usr/lib/lv2/orlavex.lv2/orlavex.ttl",
    "usr/lib/lv2/orlavex.lv2/presets.ttl",
    "usr/bin/orlavex-scan",
    "usr/share/man/man1/orlavex-scan.1.gz",
    "usr/share/bash-completion/completions/orlavex-scan",
    "usr/share/doc/orlavex/README.md",
    "usr/share/doc/orlavex/copyright",
    "usr/share/doc/orlavex/changelog.gz",
]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    build, version, example, check_imports = sys.argv[1:]
    for tool in ("cpack", "dpkg-deb", "lintian"):
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed (scripts/install-deps installs it)")
            return SKIP
    failures = []
    with tempfile.TemporaryDirectory(prefix="orlavex-package-") as tmp:
        out, root = os.path.join(tmp, "out"), os.path.join(tmp, "root")
        made = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
                   cwd=build)
        deb = os.path.join(out, f"orlavex_{version}_amd64.deb")
        if made.returncode != 0 or not os.path.isfile(deb):
            print(made.stdout + made.stderr)
            print(f"FAILED: cpack did not make {os.path.basename(deb)}")
            return 1
        print(f"built {os.path.basename(deb)} ({os.path.getsize(deb)} bytes)")

        fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Architecture"],
                     check=True).stdout.split("\n")
        wanted = ["Package: orlavex", f"Version: {version}", "Architecture: amd64"]
        if fields[:3] != wanted:
            failures.append(f"control fields {fields[:3]}, wanted {wanted}")

        run(["dpkg-deb", "-x", deb, root], check=True)
        for path in CONTENTS:
            if not os.path.isfile(os.path.join(root, path)):
                failures.append(f"the package has no /{path}")
        tool = os.path.join(root, "usr/bin/orlavex-scan")
        plugin = os.path.join(root, "usr/lib/vst/orlavex.so")

        said = run([tool, "--version"]).stdout.strip()
        if said != f"orlavex-scan {version}":
            failures.append(f"orlavex-scan --version says {said!r}")

        scan = run([tool, example], env=dict(os.environ, LD_DEBUG="files"))
        reference = run([os.path.join(build, "orlavex-scan"), example])
        loaded = {os.path.realpath(m.group(1))
                  for m in re.finditer(r"\bfile=(\S*orlavex\.so) ", scan.stderr)}
        print(f"loaded by the packaged orlavex-scan: {' '.join(sorted(loaded))}")
        print(scan.stdout)
        if scan.returncode != 0:
            failures.append(f"the packaged orlavex-scan exited {scan.returncode}:"
                            f" {scan.stderr[-500:]}")
        if loaded != {os.path.realpath(plugin)}:
            failures.append(f"the packaged orlavex-scan did not load {plugin}: {loaded}")
        if scan.stdout != reference.stdout or not scan.stdout:
            failures.append("the packaged orlavex-scan prints other readings than the build"
                            f" tree's:\n{reference.stdout}")

        lv2_binary = os.path.join(root, "usr/lib/lv2/orlavex.lv2/orlavex.so")
        imports = run([sys.executable, check_imports, plugin, lv2_binary, "--module",
                       os.path.join(root, "usr/lib/vst/orlavex-editor.module"),
                       os.path.join(root, "usr/lib/lv2/orlavex.lv2/orlavex_ui.so")])
        if imports.returncode != 0:
            failures.append(f"the packaged plug-ins fail the import check:\n{imports.stdout}")

        lint = run(["lintian", "--fail-on", "error,warning", deb])
        print(f"lintian:\n{lint.stdout}{lint.stderr}")
        if lint.returncode != 0:
            failures.append(f"lintian reports errors or warnings (exit {lint.returncode})")

    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("PASSED: the Debian package installs a working orlavex-scan and plug-in")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
