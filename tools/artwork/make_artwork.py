#!/usr/bin/env python3
"""Draws every picture and pointer of the menu and writes them in their Windows formats.

    make_artwork.py OUTPUT_FOLDER [PERCENT...]

The design's own pixels go into OUTPUT_FOLDER, and every picture and pointer drawn again at
each display scale into OUTPUT_FOLDER/scale<percent>/, under the same names; the window icon
is drawn once. Given PERCENT values (100 for the design's own), only those sets are drawn.
The scales are drawn in parallel processes. The output is the same, byte for byte, on every
run: the committed assets/ must equal it.
"""

import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import banners  # noqa: E402
import faces  # noqa: E402
import formats  # noqa: E402
import panel  # noqa: E402
import pointers  # noqa: E402
import raster  # noqa: E402

# The display scales, in percent, that have pictures of their own besides the design's 100.
SCALES = (125, 150, 175, 200, 250, 300)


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


def folder_of(percent):
    """Where a scale's set lies below the output folder."""
    return "" if percent == 100 else "scale%d" % percent


def build(percent=100):
    """Every output file of one display scale: {name: bytes}."""
    raster.set_zoom(percent / 100.0)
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

    for name, art, hot, points in (
            ("up_hand.cur", pointers.UP_HAND, pointers.UP_HOT, pointers.UP_POINTS),
            ("diagonal_hand.cur", pointers.DIAGONAL_HAND, pointers.DIAGONAL_HOT,
             pointers.DIAGONAL_POINTS)):
        rows, spot = pointers.zoomed(art, hot, points)
        out[name] = formats.cursor(rows, *spot)
    if percent != 100:
        return out

    icon = _icon_rows()
    ip = formats.Palette([icon])
    out["window_icon.ico"] = formats.icon8(ip.map(icon), ip.colours)
    return out


def _write(job):
    folder, percent = job
    where = os.path.join(folder, folder_of(percent))
    os.makedirs(where, exist_ok=True)
    for name, data in sorted(build(percent).items()):
        with open(os.path.join(where, name), "wb") as f:
            f.write(data)
    return percent


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: make_artwork.py OUTPUT_FOLDER [PERCENT...]\n")
        return 2
    folder = argv[1]
    try:
        percents = [int(p) for p in argv[2:]] or [100] + list(SCALES)
    except ValueError:
        percents = []
    if not percents or any(p != 100 and p not in SCALES for p in percents):
        sys.stderr.write("make_artwork.py: the scales are 100 and %s\n" %
                         ", ".join(str(p) for p in SCALES))
        return 2
    # The largest first: they take longest, and the small ones fill the gaps after them.
    jobs = [(folder, p) for p in sorted(percents, reverse=True)]
    if len(jobs) == 1:
        _write(jobs[0])
        return 0
    with multiprocessing.Pool(min(len(jobs), os.cpu_count() or 1)) as pool:
        for _ in pool.imap_unordered(_write, jobs):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
