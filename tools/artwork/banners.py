"""The two advertising banners: two invented cross-stitch sites, "Ember & Moss" (kits and
charts) and "Willowdale Charts" (patterns)."""

from font import text_pixels, text_width
from raster import Canvas, bezier, capsule, ellipse, mix, polyline, shade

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
    # A willow bough across the top left with long hanging strands of slender leaves.
    bough = bezier((2, 3), (14, 1), (30, 4), (48, 12), 20)
    c.fill(polyline(bough, 1.3), (96, 70, 40))
    c.fill(polyline(bough[:12], 0.6), (150, 116, 72))
    greens = ((92, 150, 70), (130, 186, 92), (70, 128, 60))
    for k, t in enumerate((3, 6, 9, 12, 15, 18)):
        bx, by = bough[t]
        length = 30 - abs(k - 2) * 4
        sway = 3.5 if k % 2 else -2.5
        strand = bezier((bx, by), (bx + sway, by + length * 0.4), (bx - sway * 0.6, by + length * 0.7),
                        (bx + sway * 0.4, by + length), 12)
        c.fill(polyline(strand, 0.45), (110, 140, 70))
        for j in range(2, 13, 2):
            px, py = strand[j]
            side = 1 if (j // 2) % 2 else -1
            leaf = ellipse(px + side * 1.6, py, 0.9, 2.4)
            c.fill(leaf, greens[(j + k) % 3])
        c.fill(ellipse(strand[12][0], strand[12][1] + 1, 0.9, 2.2), greens[k % 3])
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
