#!/usr/bin/env python3
"""Turns a help text written in a small, readable markup into a rich-text
(RTF) document that the system's rich-edit control displays.

Markup, one construct per line:

    % Title of the document          the title, once, first
    # Topic heading                  starts a topic; listed in the contents
    ## Sub-heading                   a heading inside a topic (not listed)
    - item                           a bulleted item
    | cell | cell | cell |           a row of a table (first row is the head)
    (blank line)                     ends a paragraph, list or table
    any other text                   joins the paragraph it stands in

A line that starts with blanks continues the item or paragraph above it.
Inline: **bold** and `code` (shown in a fixed-pitch font); \\* and \\` stand for
a plain * and `. The contents list at the top names every topic, in order,
one to a line, under the heading "Contents"; the viewer turns those lines
into links to their topics.

Usage: helpgen.py SOURCE.txt OUTPUT.hlp
"""

import os
import re
import sys
import tempfile


class HelpError(Exception):
    pass


def rtf_text(text):
    """Escapes plain text for RTF; characters beyond ASCII go out in the
    Windows-1252 code page the document declares."""
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            try:
                byte = ch.encode("cp1252")
            except UnicodeEncodeError as err:
                raise HelpError("character %r has no Windows-1252 form" % ch) from err
            out.append("\\'%02x" % byte[0])
    return "".join(out)


# Twips: what the help window shows without scrolling sideways.
TABLE_WIDTH = 6000

INLINE = re.compile(r"(\*\*.+?\*\*|`.+?`)")


def rtf_inline(text):
    """Plain text with **bold** and `code` spans."""
    text = text.replace("\\*", "\x01").replace("\\`", "\x02")
    parts = []
    for piece in INLINE.split(text):
        if not piece:
            continue
        if piece.startswith("**") and piece.endswith("**") and len(piece) > 4:
            parts.append("{\\b " + rtf_text(unescape(piece[2:-2])) + "}")
        elif piece.startswith("`") and piece.endswith("`") and len(piece) > 2:
            parts.append("{\\f1 " + rtf_text(unescape(piece[1:-1])) + "}")
        else:
            parts.append(rtf_text(unescape(piece)))
    return "".join(parts)


def unescape(text):
    return text.replace("\x01", "*").replace("\x02", "`")


def parse(lines):
    """Blocks of the document: (kind, payload, line number)."""
    title = None
    blocks = []
    para = []

    def flush():
        if para:
            blocks.append(("para", " ".join(para), para_line[0]))
            para.clear()

    para_line = [0]
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n").rstrip()
        if not line.strip():
            flush()
            continue
        if line[0] in " \t" and not para and blocks and blocks[-1][0] == "item":
            kind, payload, at = blocks.pop()
            blocks.append((kind, payload + " " + line.strip(), at))
            continue
        if line.startswith("% "):
            if title is not None or blocks or para:
                raise HelpError("%d: the title must come first, once" % number)
            title = line[2:].strip()
        elif line.startswith("## "):
            flush()
            blocks.append(("sub", line[3:].strip(), number))
        elif line.startswith("# "):
            flush()
            blocks.append(("topic", line[2:].strip(), number))
        elif line.startswith("- "):
            flush()
            blocks.append(("item", line[2:].strip(), number))
        elif line.startswith("|"):
            flush()
            if not line.endswith("|"):
                raise HelpError("%d: a table row ends with |" % number)
            cells = [c.strip() for c in line.strip("|").split("|")]
            blocks.append(("row", cells, number))
        elif line.startswith("#"):
            raise HelpError("%d: a heading needs a space after its #" % number)
        else:
            if not para:
                para_line[0] = number
            para.append(line.strip())
    flush()
    if title is None:
        raise HelpError("the document has no title line (% Title)")
    topics = [b[1] for b in blocks if b[0] == "topic"]
    if not topics:
        raise HelpError("the document has no topic (# Heading)")
    if len(set(topics)) != len(topics):
        raise HelpError("two topics have the same heading")
    if "Contents" in topics:
        raise HelpError("no topic may be called Contents")
    check_tables(blocks)
    return title, blocks


def check_tables(blocks):
    width = None
    for kind, payload, number in blocks:
        if kind == "row":
            if width is not None and len(payload) != width:
                raise HelpError("%d: this row has %d cells, the table %d" % (number, len(payload), width))
            width = len(payload)
        else:
            width = None


def render(title, blocks):
    out = [
        "{\\rtf1\\ansi\\ansicpg1252\\deff0",
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}{\\f1\\fmodern\\fcharset0 Courier New;}}",
        "{\\colortbl;\\red0\\green0\\blue128;\\red0\\green0\\blue255;}",
        "\\viewkind4\\uc1\\pard\\sa120\\f0\\fs18",
        "{\\pard\\sa200\\b\\fs32\\cf1 " + rtf_text(title) + "\\par}",
        "{\\pard\\sa80\\b\\fs24\\cf1 Contents\\par}",
    ]
    topics = [b[1] for b in blocks if b[0] == "topic"]
    for t in topics:
        out.append("{\\pard\\li360\\sa40\\cf2\\ul " + rtf_text(t) + "\\par}")
    out.append("{\\pard\\sa120\\par}")

    table = []

    def flush_table():
        if not table:
            return
        columns = len(table[0])
        # Columns share the width of the help window's text by their longest cell.
        weights = [max(len(cells[c]) for cells in table) + 4 for c in range(columns)]
        edges, total = [], 0
        for weight in weights:
            total += weight
            edges.append(TABLE_WIDTH * total // sum(weights))
        for index, cells in enumerate(table):
            row = ["\\trowd\\trgaph80"]
            for edge in edges:
                row.append("\\clbrdrb\\brdrs\\brdrw5\\cellx%d" % edge)
            bold = "\\b " if index == 0 else ""
            for cell in cells:
                row.append("\\pard\\intbl " + bold + rtf_inline(cell) + ("\\b0" if bold else "") + "\\cell")
            row.append("\\row")
            out.append("".join(row))
        out.append("\\pard\\sa120\\par")
        table.clear()

    for kind, payload, _ in blocks:
        if kind != "row":
            flush_table()
        if kind == "topic":
            out.append("{\\pard\\sb240\\sa120\\keepn\\b\\fs26\\cf1 " + rtf_text(payload) + "\\par}")
        elif kind == "sub":
            out.append("{\\pard\\sb120\\sa60\\keepn\\b " + rtf_inline(payload) + "\\par}")
        elif kind == "item":
            out.append("{\\pard\\fi-240\\li480\\tx480\\sa60 \\bullet\\tab " + rtf_inline(payload) + "\\par}")
        elif kind == "para":
            out.append("{\\pard\\sa120 " + rtf_inline(payload) + "\\par}")
        elif kind == "row":
            table.append(payload)
    flush_table()
    out.append("}")
    return "\r\n".join(out) + "\r\n"


def build(text):
    title, blocks = parse(text.splitlines())
    return render(title, blocks).encode("ascii")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: helpgen.py SOURCE.txt OUTPUT.hlp\n")
        return 2
    source, output = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as handle:
            data = build(handle.read())
    except HelpError as err:
        sys.stderr.write("%s: error: %s\n" % (source, err))
        return 1
    folder = os.path.dirname(os.path.abspath(output))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".helpgen-")
    with os.fdopen(fd, "wb") as handle:
        handle.write(data)
    os.replace(temp, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
