#!/usr/bin/env python3
"""Draws every picture and pointer of the menu and writes them in their Windows formats.

    make_artwork.py OUTPUT_FOLDER

The output is the same, byte for byte, on every run: the committed assets/ must equal it.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import banners  # noqa: E402
import faces  # noqa: E402
import formats  # noqa: E402
import panel  # noqa: E402
import pointers  # noqa: E402


def _icon_rows():
    """The window icon: the faces of the maker's four tools, each shrunk to a quarter."""
    quarters = [faces.program_face(n).pixels() for n in (1, 2, 3, 4)]
    rows = [[None] * 32 for _ in range(32)]
    for q, px in enumerate(quarters):
        ox, oy = 16 * (q % 2), 16 * (q // 2)
        for y in range(16):
            for x in range(16):
                block = [px[2 * y + j][2 * x + i] for j in (0, 1) for i in (0, 1)]
                rows[oy + y][ox + x] = tuple((sum(p[k] for p in block) + 2) // 4 for k in range(3))
    return rows


def build():
    """Every output file: {name: bytes}."""
    out = {}
    skins = [panel.render_skin(k) for k in range(5)]
    shape = panel.render_shape()
    # One palette for the skins and the closed shape, so that the emblem's pixels agree.
    pal = formats.Palette(skins + [shape], key=panel.KEY)
    for k, rows in enumerate(skins):
        out["skin%d.bmp" % k] = formats.bmp8(pal.map(rows), pal.colours, rle=True)
    out["shape.bmp"] = formats.bmp8(pal.map(shape), pal.colours, rle=False)

    fade, coloured = faces.program_strips()
    out["faces_faded.bmp"] = formats.bmp24(fade)
    out["faces_coloured.bmp"] = formats.bmp24(coloured)
    out["config_off.bmp"] = formats.bmp24(faces.config_strip(faces.OFF))
    out["config_on.bmp"] = formats.bmp24(faces.config_strip(faces.ON))
    out["fixed_faces.bmp"] = formats.bmp24(faces.fixed_strip())

    for k, rows in enumerate(banners.banners()):
        bp = formats.Palette([rows])
        out["banner%d.bmp" % k] = formats.bmp8(bp.map(rows), bp.colours, rle=True)

    out["up_hand.cur"] = formats.cursor(pointers.UP_HAND, *pointers.UP_HOT)
    out["diagonal_hand.cur"] = formats.cursor(pointers.DIAGONAL_HAND, *pointers.DIAGONAL_HOT)

    icon = _icon_rows()
    ip = formats.Palette([icon])
    out["window_icon.ico"] = formats.icon8(ip.map(icon), ip.colours)
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_artwork.py OUTPUT_FOLDER\n")
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(build().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
