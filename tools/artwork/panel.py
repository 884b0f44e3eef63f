"""The open panel's five skins: a cell under every control, the emblem top right, the maker's
lettering in cross-stitch across the bottom, everything else the transparent colour."""

from emblem import render as render_emblem
from raster import Canvas, Shape, capsule, device, mix, rect, rrect, rrect_corners, smooth, zoom

W, H = 289, 447
KEY = (3, 2, 1)

OLIVE = (128, 128, 0)
OLIVE_DARK = (70, 70, 4)
OLIVE_DEEP = (44, 44, 6)
OLIVE_LIGHT = (178, 176, 52)
KHAKI = (214, 208, 120)
YELLOW = (255, 236, 64)
YELLOW_PALE = (255, 248, 168)

EMBLEM_X = W - 68  # the closed shape's right edge meets the panel's right edge

# Controls of the open panel: (x, y, width, height).
GRID_BUTTONS = [
    (5, 10), (43, 10), (78, 10), (113, 10), (148, 10), (183, 10),
    (5, 45), (43, 45), (78, 45), (113, 45), (148, 45),
    (5, 80), (43, 80), (78, 80), (113, 80), (148, 80), (204, 80), (242, 80),
    (5, 115), (43, 115), (78, 115), (113, 115), (148, 115), (204, 115), (242, 115),
    (204, 150), (242, 150),
]
CONTROLS = ([(x, y, 32, 32) for x, y in GRID_BUTTONS] + [
    (5, 150, 175, 32),  # contact panel
    (2, 198, 275, 50), (2, 250, 275, 50), (2, 302, 275, 50),  # banners
    (199, 57, 6, 6),  # update button
    (10, 368, 118, 32),  # language list
    (137, 368, 32, 32), (172, 368, 32, 32), (207, 368, 32, 32), (242, 368, 32, 32),
])

LETTERING_TOP = 406
STITCH = 4


def _cell_rect(ctl):
    """A control's cell: one pixel around it, banners stacked closely keep their gap."""
    x, y, w, h = ctl
    if w == 275:
        return (x - 1, y, x + w + 1, y + h)
    return (x - 1, y - 1, x + w + 1, y + h + 1)


def _radius(ctl, big, small):
    x, y, w, h = ctl
    if w <= 6:
        return 2.5
    return big if max(w, h) > 32 else small


def _zigzag(x0, y0, x1, y1, depth=2.0):
    """A rectangle whose edges are cut like pinking shears, a notch at every corner of the
    control inside it and teeth of about four pixels between."""

    def teeth(length):
        span = length - 3.0
        return span / max(1, round(span / 4.0))

    px, py = teeth(x1 - x0), teeth(y1 - y0)

    def tooth(s, period):
        f = ((s - 1.5) % period) / period
        return depth * abs(2.0 * f - 1.0)

    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        tx, ty = tooth(x - x0, px), tooth(y - y0, py)
        return y - y0 >= tx and y1 - y >= tx and x - x0 >= ty and x1 - x >= ty

    return Shape(inside, (x0, y0, x1, y1))


def cell_shape(skin, ctl):
    x0, y0, x1, y1 = _cell_rect(ctl)
    if skin == 1:
        return rrect(x0, y0, x1, y1, _radius(ctl, 9.0, 7.0))
    if skin == 2:
        r = _radius(ctl, 12.0, 8.0)
        return rrect_corners(x0, y0, x1, y1, (r, 0, r, 0))
    if skin == 4:
        if ctl[2] <= 6:
            return rect(x0, y0, x1, y1)
        return _zigzag(x0, y0, x1, y1)
    return rect(x0, y0, x1, y1)


def _fabric(x, y, base):
    """Aida cloth: a faint weave with a hole every third pixel."""
    ix, iy = int(x), int(y)
    if ix % 3 == 0 and iy % 3 == 0:
        return mix(base, OLIVE_DEEP, 0.35)
    if ix % 3 == 0 or iy % 3 == 0:
        return mix(base, OLIVE_DEEP, 0.1)
    return mix(base, YELLOW_PALE, 0.06)


def _cell_colour(cell_box):
    x0, y0, x1, y1 = cell_box

    def colour(x, y):
        t = ((y - y0) / max(1.0, y1 - y0)) * 0.6 + ((x - x0) / max(1.0, x1 - x0)) * 0.4
        return _fabric(x, y, mix(OLIVE_LIGHT, OLIVE, t))

    return colour


_CELL_LOOKS = {}


def _cell_look(skin, ctl):
    """A cell's outline, bevel and inside as coverages of device pixels relative to its
    top-left corner, worked out once for every skin, cell size and scale."""
    x0, y0, x1, y1 = _cell_rect(ctl)
    key = (skin, ctl[2], ctl[3], zoom())
    if key not in _CELL_LOOKS:
        shape = smooth(cell_shape(skin, ctl).moved(-x0, -y0))
        w, h = x1 - x0, y1 - y0
        box = (0, 0, w, h)
        inner = smooth(Shape(lambda x, y: shape.inside(x - 1, y - 1) and shape.inside(x + 1, y + 1)
                             and shape.inside(x - 1, y + 1) and shape.inside(x + 1, y - 1), box))
        bevel = smooth(Shape(lambda x, y: shape.inside(x, y) and inner.inside(x + 1, y + 1) and
                             not inner.inside(x, y), box))
        scratch = Canvas(w, h)
        cover = {}
        for y in range(scratch.h):
            for x in range(scratch.w):
                cover[(x, y)] = (scratch.coverage(bevel, x, y), scratch.coverage(inner, x, y))
        _CELL_LOOKS[key] = (scratch.mask(shape), cover)
    return _CELL_LOOKS[key]


def _draw_cell(c, skin, ctl):
    """A cell: a dark rim, a light bevel at the top left, the cloth inside. Returns the
    cell's pixels."""
    box = _cell_rect(ctl)
    x0, y0 = box[0], box[1]
    ox, oy, z = device(x0), device(y0), c.zoom
    mask, cover = _cell_look(skin, ctl)
    colour = _cell_colour(box)
    for (x, y), (bevel, inner) in cover.items():
        if (x, y) in mask:
            c.set_device(ox + x, oy + y, OLIVE_DEEP)
        c.blend(ox + x, oy + y, KHAKI, bevel)
        c.blend(ox + x, oy + y, colour(x0 + (x + 0.5) / z, y0 + (y + 0.5) / z), inner)
    return {(ox + x, oy + y) for x, y in mask}


def _block(c):
    """Skin 0: one joined block of cloth, the controls' places slightly sunk, dotted
    stitching along the gaps between them."""
    block = smooth(rrect(0, 5, 281, 404, 10.0))
    c.fill_hard(block, OLIVE_DEEP)
    opaque = c.mask(block)
    inner = smooth(rrect(1, 6, 280, 403, 9.0))
    c.fill(inner, _cell_colour((1, 6, 280, 403)))
    sunk = set()
    for ctl in CONTROLS:
        x0, y0, x1, y1 = _cell_rect(ctl)
        for y in range(y0, y1):
            for x in range(x0, x1):
                sunk.add((x, y))
                edge = x in (x0, x1 - 1) or y in (y0, y1 - 1)
                if edge:
                    light = x == x1 - 1 or y == y1 - 1
                    c.set(x, y, KHAKI if light else OLIVE_DEEP)
                else:
                    c.set(x, y, _fabric(x, y, OLIVE))
    # Dotted separators in the middle of every narrow gap between two cells.
    dots = _gap_middles(sunk, 1, 280, 6, 403)
    dots |= {(x, y) for y, x in _gap_middles({(y, x) for x, y in sunk}, 6, 403, 1, 280)}
    for x, y in dots:
        if (x + y) % 3 == 0:
            c.set(x, y, YELLOW)
        elif (x + y) % 3 == 1:
            c.set(x, y, mix(YELLOW, OLIVE, 0.5))
    return opaque


def _gap_middles(sunk, x_from, x_to, y_from, y_to):
    """The middle pixel of every run of at most eight free pixels between two sunk ones,
    row by row."""
    out = set()
    for y in range(y_from, y_to):
        x = x_from
        while x < x_to:
            if (x, y) in sunk:
                x += 1
                continue
            s = x
            while x < x_to and (x, y) not in sunk:
                x += 1
            if x - s <= 8 and (s - 1, y) in sunk and (x, y) in sunk:
                out.add(((s + x - 1) // 2, y))
    return out


def _stitch(c, sx, sy, size, thread, shadow):
    """One cross stitch on a dark square of cloth: the under strand first, then the top."""
    c.fill(rect(sx, sy, sx + size, sy + size), OLIVE_DEEP)
    a = 0.6
    b = size - 0.6
    c.fill(capsule(sx + b, sy + a, sx + a, sy + b, 0.85), shadow)
    c.fill(capsule(sx + a, sy + a, sx + b, sy + b, 0.85),
           lambda x, y: mix(thread, YELLOW_PALE, max(0.0, 0.6 - ((x - sx) + (y - sy)) / size * 0.5)))


# The maker's name as a bold sampler alphabet, two stitches to a stroke.
LETTERS = {
    "V": ["##...##", "##...##", "##...##", "##...##", ".##.##.", ".##.##.", "..###..", "..###..",
          "...#..."],
    "e": ["......", "......", "......", ".####.", "##..##", "######", "##....", "##...#", ".####."],
    "l": ["##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.", ".##"],
    "o": ["......", "......", "......", ".####.", "##..##", "##..##", "##..##", "##..##", ".####."],
    "r": ["......", "......", "......", "##.##.", "####.#", "###...", "##....", "##....", "##...."],
    "i": ["##", "##", "..", "##", "##", "##", "##", "##", "##"],
    "n": ["......", "......", "......", "##.##.", "###.##", "##..##", "##..##", "##..##", "##..##"],
}
NAME = "Velorin"
CROSS = [".#.", "###", ".#."]  # the small cross after the name, in red stitches


def lettering_pixels():
    """Stitch positions of the name and of the cross, from the lettering's top left, and the
    width in stitches."""
    name, cross = [], []
    x = 0
    for ch in NAME:
        g = LETTERS[ch]
        name += [(x + i, y) for y, row in enumerate(g) for i, v in enumerate(row) if v == "#"]
        x += len(g[0]) + 1
    x += 1
    cross = [(x + i, 6 + y) for y, row in enumerate(CROSS) for i, v in enumerate(row) if v == "#"]
    return name, cross, x + len(CROSS[0])


def _lettering(c):
    """Draws the lettering; returns its pixels."""
    name, cross, width = lettering_pixels()
    x0 = (W - width * STITCH) // 2
    opaque = set()
    for stitches, thread in ((name, YELLOW), (cross, (232, 64, 64))):
        for gx, gy in stitches:
            sx, sy = x0 + gx * STITCH, LETTERING_TOP + gy * STITCH
            _stitch(c, sx, sy, STITCH, thread, mix(thread, OLIVE_DARK, 0.5))
            opaque |= {(sx + i, sy + j) for i in range(STITCH) for j in range(STITCH)}
    return c.block(opaque)


_EMBLEMS = {}


def emblem():
    """The emblem canvas and its opaque pixels, made once for each scale."""
    if zoom() not in _EMBLEMS:
        _EMBLEMS[zoom()] = render_emblem()
    return _EMBLEMS[zoom()]


def render_skin(skin):
    c = Canvas(W, H, KEY)
    if skin == 0:
        opaque = _block(c)
    else:
        opaque = set()
        for ctl in CONTROLS:
            opaque |= _draw_cell(c, skin, ctl)
    opaque |= _lettering(c)
    em, em_opaque = emblem()
    c.paste(em, EMBLEM_X, 0, em_opaque)
    opaque |= {(device(EMBLEM_X) + x, y) for x, y in em_opaque}
    rows = c.pixels()
    # Soft edges must not leak past the outline: all else is exactly the transparent colour.
    return [[rows[y][x] if (x, y) in opaque else KEY for x in range(c.w)] for y in range(c.h)]


def render_shape():
    em, opaque = emblem()
    rows = em.pixels()
    return [[rows[y][x] if (x, y) in opaque else KEY for x in range(em.w)] for y in range(em.h)]
