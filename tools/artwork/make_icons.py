#!/usr/bin/env python3
"""Draws the desktop's icons of the menu: the emblem on a transparent square, as PNG files
named by their size (16.png ... 256.png) for the hicolor icon theme.

    make_icons.py OUTPUT_FOLDER

The emblem is drawn once at the largest size from its shapes (sharp at every scale), and
the smaller sizes are averaged from it by area, in premultiplied alpha so that the edges do
not darken. The output is the same, byte for byte, on every run.
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import emblem  # noqa: E402
from raster import Canvas, Shape  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
MARGIN = 0.03  # of the side, left free around the emblem


class ScaledCanvas(Canvas):
    """A canvas that takes the emblem's drawing in its own pixel units and paints it enlarged
    by `scale`, moved by (dx, dy), from the shapes themselves rather than from pixels."""

    def __init__(self, side, colour, scale, dx, dy):
        super().__init__(side, side, colour)
        self.scale, self.dx, self.dy = scale, dx, dy

    def _shape(self, shape):
        s, dx, dy = self.scale, self.dx, self.dy
        x0, y0, x1, y1 = shape.bbox
        return Shape(lambda x, y: shape.inside((x - dx) / s, (y - dy) / s),
                     (x0 * s + dx, y0 * s + dy, x1 * s + dx, y1 * s + dy))

    def fill(self, shape, colour, alpha=1.0, ss=4):
        s, dx, dy = self.scale, self.dx, self.dy
        c = (lambda x, y: colour((x - dx) / s, (y - dy) / s)) if callable(colour) else colour
        super().fill(self._shape(shape), c, alpha, ss)

    def mask(self, shape, threshold=0.5, ss=4):
        # The silhouette's coverage is kept as the alpha channel: soft edges on any background.
        self.alpha = {}
        scaled = self._shape(shape)
        x0, y0, x1, y1 = scaled.bbox
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 2)):
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 2)):
                a = self.coverage(scaled, x, y, ss)
                if a > 0:
                    self.alpha[(x, y)] = a
        return set(self.alpha)


def _emblem_bounds():
    """The box of the emblem's opaque pixels at its own size."""
    _, opaque = emblem.render()
    xs = [x for x, _ in opaque]
    ys = [y for _, y in opaque]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def largest(side, bounds):
    """RGBA rows (0..1 floats, premultiplied) of the emblem centred on a square of that side."""
    x0, y0, x1, y1 = bounds
    room = side * (1 - 2 * MARGIN)
    scale = room / max(x1 - x0, y1 - y0)
    dx = (side - (x1 - x0) * scale) / 2 - x0 * scale
    dy = (side - (y1 - y0) * scale) / 2 - y0 * scale
    made = {}

    def canvas(w, h, colour):
        made["c"] = ScaledCanvas(side, colour, scale, dx, dy)
        return made["c"]

    # The emblem draws on whatever canvas it is handed.
    drawn, _ = emblem.render(canvas)
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            a = drawn.alpha.get((x, y), 0.0)
            r, g, b = drawn.get(x, y)
            row.append((r / 255 * a, g / 255 * a, b / 255 * a, a))
        rows.append(row)
    return rows


def _weights(source, target):
    """For each target pixel, the (source index, overlap) pairs of the area it covers."""
    ratio = source / target
    out = []
    for t in range(target):
        lo, hi = t * ratio, (t + 1) * ratio
        cells = []
        s = int(lo)
        while s < hi and s < source:
            overlap = min(hi, s + 1) - max(lo, s)
            if overlap > 1e-12:
                cells.append((s, overlap / ratio))
            s += 1
        out.append(cells)
    return out


def shrink(rows, side):
    """Area average of premultiplied RGBA rows down to side x side."""
    source = len(rows)
    if side == source:
        return rows
    w = _weights(source, side)
    across = [[tuple(sum(row[s][k] * f for s, f in cells) for k in range(4)) for cells in w]
              for row in rows]
    return [[tuple(sum(across[s][x][k] * f for s, f in cells) for k in range(4))
             for x in range(side)] for cells in w]


def _byte(v):
    return max(0, min(255, int(v * 255 + 0.5)))


def png(rows):
    """An 8-bit RGBA PNG (straight alpha) of premultiplied rows."""
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            if a <= 0:
                raw += b"\x00\x00\x00\x00"
            else:
                raw += bytes((_byte(r / a), _byte(g / a), _byte(b / a), _byte(a)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def build():
    """Every icon: {name: bytes}."""
    big = largest(max(SIZES), _emblem_bounds())
    return {"%d.png" % side: png(shrink(big, side)) for side in SIZES}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_icons.py OUTPUT_FOLDER\n")
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(build().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
