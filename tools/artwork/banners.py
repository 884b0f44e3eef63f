"""The two advertising banners: two invented cross-stitch sites, "Ember & Moss" (kits and
charts) and "Willowdale Charts" (patterns)."""

from font import text_pixels, text_width
from raster import Canvas, capsule, mix, rect, shade

W, H = 275, 50


def stitched_text(c, text, x, y, size, colour, spacing=1):
    """Text in cross stitches of `size` pixels, each font pixel one stitch."""
    for gx, gy in text_pixels(text, spacing):
        stitch(c, x + gx * size, y + gy * size, size, colour)


def stitch(c, x, y, size, colour):
    a = 0.45
    b = size - 0.45
    r = max(0.55, size * 0.2)
    c.fill(capsule(x + b, y + a, x + a, y + b, r), shade(colour, 0.72))
    c.fill(capsule(x + a, y + a, x + b, y + b, r), colour)


def plain_text(c, text, x, y, colour, spacing=1):
    for gx, gy in text_pixels(text, spacing):
        c.set(x + gx, y + gy, colour)


def _cloth(c, base, hole, step=3):
    for y in range(H):
        for x in range(W):
            if x % step == 1 and y % step == 1:
                col = hole
            elif x % step == 1 or y % step == 1:
                col = mix(base, hole, 0.25)
            else:
                col = base
            c.set(x, y, col)


def _running_stitch(c, x0, y0, x1, y1, colour, on=4, off=2):
    """A dashed border of running stitches just inside the rectangle."""
    k = 0
    for x in range(x0, x1):
        if k % (on + off) < on:
            c.set(x, y0, colour)
            c.set(x1 - 1 - (x - x0), y1 - 1, colour)
        k += 1
    k = 0
    for y in range(y0, y1):
        if k % (on + off) < on:
            c.set(x1 - 1, y, colour)
            c.set(x0, y1 - 1 - (y - y0), colour)
        k += 1


def _frame(c, light, dark):
    for x in range(W):
        c.set(x, 0, light)
        c.set(x, H - 1, dark)
    for y in range(H):
        c.set(0, y, light)
        c.set(W - 1, y, dark)


def banner_ember_moss():
    c = Canvas(W, H)
    moss = (52, 84, 40)
    _cloth(c, moss, (36, 60, 28))
    # Soft light from the left, where the motif sits.
    for y in range(H):
        for x in range(W):
            t = max(0.0, 1.0 - ((x - 26) ** 2 + (y - 25) ** 2) ** 0.5 / 60.0)
            c.blend(x, y, (120, 150, 70), 0.35 * t)
    # A stitched ember-red flower with two leaves.
    flower = [
        "...rr.rr...",
        "..rooRoor..",
        "..roYYYor..",
        "...RYYYR...",
        "..roYYYor..",
        "..rooRoor..",
        "...rr.rr...",
        ".....g.....",
        ".gg..g..gg.",
        "..gggggg...",
        ".....g.....",
    ]
    cols = {"r": (214, 64, 40), "R": (168, 36, 24), "o": (246, 128, 48), "Y": (255, 214, 80),
            "g": (140, 196, 90)}
    for j, row in enumerate(flower):
        for i, ch in enumerate(row):
            if ch in cols:
                stitch(c, 8 + i * 4, 3 + j * 4, 4, cols[ch])
    title = "Ember & Moss"
    stitched_text(c, title, 66, 6, 3, (255, 196, 96))
    tag = "cross-stitch kits, charts & floss"
    tx = 66 + (text_width(title) * 3 - text_width(tag)) // 2
    plain_text(c, tag, tx, 34, (226, 236, 190))
    _running_stitch(c, 3, 3, W - 3, H - 3, (170, 200, 110))
    _frame(c, (110, 140, 80), (20, 36, 16))
    return c


def banner_willowdale():
    c = Canvas(W, H)
    linen = (244, 236, 214)
    _cloth(c, linen, (222, 210, 182))
    # A willow branch in long green stitches, hanging from the top left.
    branch = [(6, 2), (12, 6), (20, 8), (30, 8), (40, 6)]
    for (x0, y0), (x1, y1) in zip(branch, branch[1:]):
        c.fill(capsule(x0, y0, x1, y1, 1.0), (110, 84, 50))
    for k, (bx, by) in enumerate(((10, 5), (16, 7), (22, 8), (28, 8), (34, 7), (39, 6))):
        length = 20 + (k * 7) % 13
        for s in range(0, length, 4):
            col = (70, 140, 70) if (s // 4 + k) % 2 else (120, 180, 90)
            x = bx + s * 0.12 * (1 if k % 2 else -1)
            c.fill(capsule(x, by + s, x + 1.2, by + s + 3.2, 0.9), col)
    title = "Willowdale"
    stitched_text(c, title, 56, 5, 3, (40, 74, 150))
    sub = "CHARTS"
    sx = 56 + text_width(title) * 3 + 8
    stitched_text(c, sub, sx, 14, 2, (190, 60, 80))
    tag = "patterns for every season"
    tx = 56 + (text_width(title) * 3 - text_width(tag)) // 2
    plain_text(c, tag, tx, 35, (96, 90, 70))
    _running_stitch(c, 3, 3, W - 3, H - 3, (120, 150, 200))
    _frame(c, (255, 252, 240), (150, 140, 110))
    return c


def banners():
    return [banner_ember_moss().pixels(), banner_willowdale().pixels()]
