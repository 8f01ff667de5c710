#!/usr/bin/env python3
"""Checks the orlavex-scan(1) man page made from the README.

  - groff -man -ww -z renders the built page without a warning;
  - every option that `orlavex-scan --help` lists appears in the page;
  - the generator also turns Markdown the README does not use today
    (tables, fenced code, numbered lists, items of several paragraphs,
    emphasis, links, non-ASCII text, lines roff would take for requests) into a page that renders
    without a warning, so a rewrite of the manual section keeps building.

Usage: check_man_page.py GENERATOR PAGE.1 ORLAVEX_SCAN
"""

import os
import re
import subprocess
import sys
import tempfile

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")

SAMPLE = """# Title

## orlavex-scan(1)

### NAME

orlavex-scan - a *sample* of the manual

### DESCRIPTION

Text with `--code`, **bold**, _emphasis_, a [link](https://example.org/a-b),
a µs, an en dash – and a backslash \\ here.
.A line roff would take for a request

1. numbered
2. numbered, with
   a continuation line

- `-q, --quiet`: an option entry
  with a continuation line

  and a second paragraph
- a plain bullet
- `--alone`

```
fenced code with \\ and
.dot at the start
```

| option | meaning |
|---|---:|
| `-q` | quiet |

#### Subsection

Text.

## Next section

Not part of the page.
"""


def groff_warnings(page):
    run = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    return run.returncode, run.stderr.strip()


def page_text(page):
    """The page's roff with escapes for minus and fonts undone."""
    with open(page, encoding="ascii") as f:
        roff = f.read()
    return re.sub(r"\\f[BIRP]", "", roff.replace("\\-", "-").replace("\\&", ""))


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    generator, page, tool = sys.argv[1:]
    failures = []

    code, warnings = groff_warnings(page)
    if code != 0 or warnings:
        failures.append(f"groff -man -ww -z {page} (exit {code}):\n{warnings}")

    help_text = subprocess.run([tool, "--help"], capture_output=True, text=True,
                               check=True).stdout
    options = sorted({m.group(1) for line in help_text.splitlines()
                      if line.lstrip().startswith("-") for m in OPTION.finditer(line)})
    if len(options) < 4:
        failures.append(f"found only {options} in --help")
    text = page_text(page)
    for option in options:
        if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text):
            failures.append(f"option {option} of --help is not in the man page")
    print(f"options of --help, all in the page: {' '.join(options)}")

    with tempfile.TemporaryDirectory() as tmp:
        readme, sample_page = os.path.join(tmp, "README.md"), os.path.join(tmp, "sample.1")
        with open(readme, "w", encoding="utf-8") as f:
            f.write(SAMPLE)
        subprocess.run([sys.executable, generator, readme, sample_page], check=True)
        code, warnings = groff_warnings(sample_page)
        if code != 0 or warnings:
            failures.append(f"sample Markdown: groff warns (exit {code}):\n{warnings}")
        sample_text = page_text(sample_page)
        with open(sample_page, encoding="ascii") as f:
            sample_roff = f.read()
        # Escapes are looked for in the roff, words in the text.
        for expected in (".SH \"NAME\"", ".SS \"Subsection\"", ".TP", "-q, --quiet",
                         "\\[u00B5]s", "https://example.org/a-b", "\\&.dot at the start",
                         ".IP\nand a second paragraph"):
            if expected not in sample_text and expected not in sample_roff:
                failures.append(f"sample Markdown: {expected!r} missing in the page")
        if "Not part of the page" in sample_text:
            failures.append("sample Markdown: the page runs past its section")

    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("PASSED: the man page renders cleanly and lists every option")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
