#!/usr/bin/env python3
"""Checks the bash completion of orlavex-scan against the tool itself.

Sources the completion in bash, completes command lines of the given tool
and compares the offers with what the tool says: every option of
`orlavex-scan --help`, every platform name of `orlavex-scan --platform
list` (and all, list), the choices of --mono, a name after a comma, files
where the help shows a FILE and nothing for a number.

Usage: check_completion.py COMPLETION ORLAVEX_SCAN
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")


def complete(completion, words):
    """COMPREPLY for the command line `words` (the last word is completed)."""
    script = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); '
              '_orlavex_scan; printf "%s\\n" "${COMPREPLY[@]}"')
    run = subprocess.run(["bash", "-c", script, "bash", completion, *words],
                         capture_output=True, text=True, check=True)
    return [w for w in run.stdout.splitlines() if w]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    completion, tool = sys.argv[1:]
    help_text = subprocess.run([tool, "--help"], capture_output=True, text=True,
                               check=True).stdout
    options = {m.group(1) for line in help_text.splitlines()
               if line.lstrip().startswith("-") for m in OPTION.finditer(line)}
    listing = subprocess.run([tool, "--platform", "list"], capture_output=True, text=True,
                             check=True).stdout
    platforms = [line.split()[-1] for line in listing.splitlines() if line.strip()]

    failures = []

    def expect(words, wanted, exact=True):
        got = complete(completion, words)
        ok = set(got) == set(wanted) if exact else set(wanted) <= set(got)
        print(f"  {' '.join(words[1:])!r:32} -> {' '.join(got)}")
        if not ok:
            failures.append(f"{words[1:]}: offered {sorted(got)}, wanted {sorted(wanted)}")

    expect([tool, "-"], options)
    expect([tool, "--pl"], {o for o in options if o.startswith("--pl")})
    expect([tool, "--platform", ""], set(platforms) | {"all", "list"})
    expect([tool, "-p", "spotify-"], {p for p in platforms if p.startswith("spotify-")})
    expect([tool, "-p", "spotify,apple"],
           {"spotify," + p for p in platforms if p.startswith("apple")})
    expect([tool, "--mono", ""], {"dual", "left"})
    expect([tool, "--jobs", ""], set())
    expect([tool, "--plot", completion[:-3]], {completion})
    if len(platforms) < 2 or len(options) < 4:
        failures.append(f"the tool lists too little: {platforms}, {options}")

    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print(f"PASSED: {len(options)} options and {len(platforms)} platforms completed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
