#!/usr/bin/env python3
"""Renders a tmux pane captured with `capture-pane -p -e -N` as an SVG picture of the terminal.

Reads the capture on standard input and writes the SVG on standard output. Colours are the 16 of
the text palette, in the order of the terminal's SGR numbers; blinking cells blink in the picture.
Usage: pane-to-svg.py [--title TEXT] < capture > picture.svg
"""

import argparse
import re
import sys
from xml.sax.saxutils import escape

CELL_WIDTH = 10
CELL_HEIGHT = 20
FONT_SIZE = 16
BASELINE = 15  # from the top of a cell

# SGR 30-37 / 40-47 order: black, red, green, brown, blue, magenta, cyan, light grey; then bright.
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FOREGROUND = 7
DEFAULT_BACKGROUND = 0

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>])")


class Attributes:
    def __init__(self):
        self.reset()

    def reset(self):
        self.foreground = DEFAULT_FOREGROUND
        self.background = DEFAULT_BACKGROUND
        self.bold = False
        self.blink = False
        self.reverse = False

    def apply(self, parameters):
        codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 22:
                self.bold = False
            elif code == 5:
                self.blink = True
            elif code == 25:
                self.blink = False
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.foreground = code - 30
            elif 90 <= code <= 97:
                self.foreground = code - 90 + 8
            elif code == 39:
                self.foreground = DEFAULT_FOREGROUND
            elif 40 <= code <= 47:
                self.background = code - 40
            elif 100 <= code <= 107:
                self.background = code - 100 + 8
            elif code == 49:
                self.background = DEFAULT_BACKGROUND
            elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                # An indexed colour: only the first 16 have a place in this palette.
                if codes[i + 2] < 16:
                    if code == 38:
                        self.foreground = codes[i + 2]
                    else:
                        self.background = codes[i + 2]
                i += 2
            i += 1

    def cell(self):
        foreground, background = self.foreground, self.background
        if self.reverse:
            foreground, background = background, foreground
        return (foreground, background, self.blink)


def parse(capture):
    """The capture as rows of (glyph, (foreground, background, blink)); attributes carry over
    from one line to the next, as tmux writes them."""
    attributes = Attributes()
    rows = []
    for line in capture.split("\n"):
        cells = []
        position = 0
        while position < len(line):
            sgr = SGR.match(line, position)
            if sgr:
                attributes.apply(sgr.group(1))
                position = sgr.end()
                continue
            other = OTHER_ESCAPE.match(line, position)
            if other:
                position = other.end()
                continue
            cells.append((line[position], attributes.cell()))
            position += 1
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def runs(cells, key):
    """Consecutive cells of one row that share key(cell), as (start column, cells)."""
    start = 0
    for column in range(1, len(cells) + 1):
        if column == len(cells) or key(cells[column]) != key(cells[start]):
            yield start, cells[start:column]
            start = column


def render(rows, columns, title):
    width = columns * CELL_WIDTH
    height = max(len(rows), 1) * CELL_HEIGHT
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" role="img">',
        f"<title>{escape(title)}</title>",
        f'<rect width="{width}" height="{height}" fill="{PALETTE[DEFAULT_BACKGROUND]}"/>',
    ]
    for row, cells in enumerate(rows):
        y = row * CELL_HEIGHT
        for start, run in runs(cells, lambda cell: cell[1][1]):
            background = run[0][1][1]
            if background != DEFAULT_BACKGROUND:
                out.append(
                    f'<rect x="{start * CELL_WIDTH}" y="{y}" width="{len(run) * CELL_WIDTH}" '
                    f'height="{CELL_HEIGHT}" fill="{PALETTE[background]}"/>'
                )
    out.append(
        f'<g font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" font-size="{FONT_SIZE}" '
        'text-anchor="middle">'
    )
    for row, cells in enumerate(rows):
        y = row * CELL_HEIGHT + BASELINE
        for start, run in runs(cells, lambda cell: (cell[1][0], cell[1][2])):
            glyphs = [(start + i, glyph) for i, (glyph, _) in enumerate(run) if glyph != " "]
            if not glyphs:
                continue
            foreground, _, blink = run[0][1]
            # One element per glyph, each centred in its own cell, so that a font's wide or
            # missing glyphs cannot shift the rest of the row.
            texts = "".join(
                f'<text x="{column * CELL_WIDTH + CELL_WIDTH // 2}" y="{y}">{escape(glyph)}</text>'
                for column, glyph in glyphs
            )
            animation = (
                '<animate attributeName="visibility" values="visible;hidden" dur="1s" '
                'calcMode="discrete" repeatCount="indefinite"/>'
                if blink
                else ""
            )
            out.append(f'<g fill="{PALETTE[foreground]}">{animation}{texts}</g>')
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--title", default="zep", help="the picture's title")
    arguments.add_argument("--columns", type=int, default=80)
    options = arguments.parse_args()
    sys.stdout.write(render(parse(sys.stdin.read()), options.columns, options.title))


if __name__ == "__main__":
    main()
