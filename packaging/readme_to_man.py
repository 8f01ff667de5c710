#!/usr/bin/env python3
"""Makes the orlavex-scan(1) man page from the README's manual section.

The README's section headed "orlavex-scan(1)" is the only text of the
manual; this script turns it into roff for man(7) at build time.

The section runs from its heading to the next heading of the same or a
higher level. Within it:
  - the next heading level down becomes .SH (upper-cased), deeper ones .SS;
  - paragraphs become .PP; ordinary Markdown line breaks join up;
  - bullet and numbered lists become .IP items; an item that opens with a
    code span or bold text followed by a colon ("- `--json`: ...") becomes a
    .TP entry with that term, as option lists in man pages are, and an item
    of such terms alone a line where those terms stand;
  - indented and fenced code blocks become unfilled, indented text;
  - tables become unfilled text with aligned columns;
  - code spans and bold become bold, emphasis italic, links "text (url)";
  - characters outside ASCII become groff's \\[uXXXX] escapes, so the page
    renders the same whatever the reader's locale.

Usage: readme_to_man.py README.md OUTPUT.1 [--version TEXT] [--date TEXT]
"""

import argparse
import re
import sys

SECTION_TITLE = "orlavex-scan(1)"
LIST_ITEM = re.compile(r"^(\s*)([-*+]|\d+[.)])\s+(.*)$")
FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
TABLE_RULE = re.compile(r"^\s*\|?\s*:?-{2,}:?\s*(\|\s*:?-{2,}:?\s*)*\|?\s*$")
TERMS = r"(?:`[^`]+`|\*\*[^*]+\*\*)(?:\s*,\s*(?:`[^`]+`|\*\*[^*]+\*\*))*"
TERM_ITEM = re.compile(r"^(" + TERMS + r")\s*:\s*(.*)$")
TERMS_ONLY = re.compile(r"^(" + TERMS + r")\s*\.?$")


def escape_text(text):
    """Roff-escapes plain text (no Markdown left in it)."""
    text = text.replace("\\", "\\e")
    return "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)


def escape_code(text):
    """Escapes literal text: every hyphen is a minus, as a command line has it."""
    return escape_text(text).replace("-", "\\-")


def inline(text):
    """Markdown inline markup to roff."""
    out, pos = [], 0
    pattern = re.compile(r"`([^`]+)`|\*\*(.+?)\*\*|__(.+?)__|(?<![\w*])\*([^*\s][^*]*?)\*(?!\w)"
                         r"|(?<!\w)_([^_\s][^_]*?)_(?!\w)|\[([^\]]+)\]\(([^)\s]+)\)")
    for m in pattern.finditer(text):
        out.append(escape_text(text[pos:m.start()]))
        code, bold, bold2, em, em2, link_text, url = m.groups()
        if code is not None:
            out.append(f"\\fB{escape_code(code)}\\fR")
        elif bold is not None or bold2 is not None:
            out.append(f"\\fB{inline(bold or bold2)}\\fR")
        elif em is not None or em2 is not None:
            out.append(f"\\fI{inline(em or em2)}\\fR")
        else:
            out.append(f"{inline(link_text)} (\\fI{escape_text(url)}\\fR)")
        pos = m.end()
    out.append(escape_text(text[pos:]))
    return "".join(out)


def roff_line(text):
    """A text line roff does not take for a request."""
    return "\\&" + text if text.startswith((".", "'")) else text


def find_section(lines):
    for i, line in enumerate(lines):
        m = HEADING.match(line)
        if m and m.group(2).strip() == SECTION_TITLE:
            level = len(m.group(1))
            end = next((j for j in range(i + 1, len(lines))
                        if (h := HEADING.match(lines[j])) and len(h.group(1)) <= level),
                       len(lines))
            return level, lines[i + 1:end]
    raise SystemExit(f"readme_to_man.py: no section headed '{SECTION_TITLE}'")


def continues(line):
    """A line that goes on the paragraph above it (Markdown's lazy lines too)."""
    return bool(line.strip()) and not (LIST_ITEM.match(line) or HEADING.match(line)
                                       or FENCE.match(line) or line.lstrip().startswith("|"))


def item_paragraph(line):
    """After a blank line: a further paragraph of the list item above."""
    indent = len(line) - len(line.lstrip(" "))
    return 2 <= indent < 6 and not LIST_ITEM.match(line)


def table_rows(block):
    rows = []
    for line in block:
        if TABLE_RULE.match(line):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        rows.append([re.sub(r"[`*]", "", c) for c in cells])
    widths = [max(len(r[i]) for r in rows if i < len(r)) for i in range(max(map(len, rows)))]
    return ["  ".join(c.ljust(widths[i]) for i, c in enumerate(r)).rstrip() for r in rows]


def preformatted(lines):
    # .PP first: a block after a list item starts from the page margin.
    out = [".PP", ".RS 4", ".nf"]
    out += [roff_line(escape_code(line)) if line else "" for line in lines]
    out += [".fi", ".RE"]
    return out


def convert(level, body):
    out, i, section = [], 0, ""
    while i < len(body):
        line = body[i]
        if not line.strip():
            i += 1
            continue
        if (m := HEADING.match(line)):
            title = re.sub(r"[`*]", "", m.group(2))
            section = title.upper()
            out.append((".SH " if len(m.group(1)) == level + 1 else ".SS ")
                       + f'"{escape_text(section if len(m.group(1)) == level + 1 else title)}"')
            i += 1
            continue
        if FENCE.match(line):
            fence, block = FENCE.match(line).group(1), []
            i += 1
            while i < len(body) and not body[i].strip().startswith(fence):
                block.append(body[i].rstrip())
                i += 1
            i += 1
            out += preformatted(block)
            continue
        if line.startswith(("    ", "\t")):
            block = []
            while i < len(body) and (body[i].startswith(("    ", "\t")) or not body[i].strip()):
                block.append(body[i].rstrip()[4:] if body[i].startswith("    ")
                             else body[i].rstrip().lstrip("\t"))
                i += 1
            while block and not block[-1]:
                block.pop()
            out += preformatted(block)
            continue
        if line.lstrip().startswith("|"):
            block = []
            while i < len(body) and body[i].lstrip().startswith("|"):
                block.append(body[i])
                i += 1
            out += preformatted(table_rows(block))
            continue
        if LIST_ITEM.match(line):
            while i < len(body) and (m := LIST_ITEM.match(body[i])):
                marker, text = m.group(2), [m.group(3).strip()]
                i += 1
                # Continuation lines, indented or not, up to a blank line.
                while i < len(body) and continues(body[i]):
                    text.append(body[i].strip())
                    i += 1
                item = " ".join(text)
                term = TERM_ITEM.match(item)
                if term:
                    out += [".TP", roff_line(inline(term.group(1))),
                            roff_line(inline(term.group(2)))]
                elif TERMS_ONLY.match(item):
                    # Terms without a description ("- `-h, --help`, `-V`."):
                    # set where the terms of the entries above stand.
                    out += [".PP", roff_line(inline(TERMS_ONLY.match(item).group(1)))]
                else:
                    bullet = "\\(bu" if marker in "-*+" else escape_text(marker)
                    out += [f'.IP "{bullet}" 4', roff_line(inline(item))]
                # Further paragraphs of the item: indented under it after a
                # blank line (an indent of six or more is code in the item).
                while True:
                    j = i
                    while j < len(body) and not body[j].strip():
                        j += 1
                    if j == i or j >= len(body) or not item_paragraph(body[j]):
                        break
                    i, para = j, []
                    while i < len(body) and continues(body[i]):
                        para.append(body[i].strip())
                        i += 1
                    out += [".IP", roff_line(inline(" ".join(para)))]
                while i < len(body) and not body[i].strip():
                    i += 1
            continue
        para = []
        while (i < len(body) and body[i].strip() and not HEADING.match(body[i])
               and not LIST_ITEM.match(body[i]) and not FENCE.match(body[i])):
            para.append(body[i].strip())
            i += 1
        text = " ".join(para)
        if section == "NAME":
            # whatis(1) reads "name \- description".
            name, _, what = text.partition(" - ")
            out += [".PP", roff_line(escape_code(name) + (" \\- " + inline(what) if what else ""))]
        else:
            out += [".PP", roff_line(inline(text))]
    return out


def main():
    ap = argparse.ArgumentParser(description="README manual section to a man page")
    ap.add_argument("readme")
    ap.add_argument("output")
    ap.add_argument("--version", default="")
    ap.add_argument("--date", default="")
    args = ap.parse_args()

    with open(args.readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    level, body = find_section(lines)
    source = "Orlavex " + args.version if args.version else "Orlavex"
    page = [
        '.\\" The orlavex-scan(1) section of README.md, turned into roff by',
        '.\\" packaging/readme_to_man.py. Edit the README, not this file.',
        f'.TH ORLAVEX\\-SCAN 1 "{escape_text(args.date)}" "{escape_text(source)}"'
        ' "User Commands"',
        ".nh",
        ".ad l",
    ] + convert(level, body)
    text = "\n".join(page) + "\n"
    with open(args.output, "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
