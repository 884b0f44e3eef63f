"""The emblem: a golden thimble pierced by a needle, with a loop of red thread."""

import math

from raster import (Canvas, Shape, bezier, capsule, circle, ellipse, grown, mix, polygon, polyline,
                    rect)

W, H = 68, 75
OUTLINE = (72, 48, 6)

GOLD_DARK = (120, 82, 6)
GOLD = (232, 186, 30)
GOLD_LIGHT = (255, 236, 120)
GOLD_SHINE = (255, 252, 214)

STEEL_DARK = (92, 96, 104)
STEEL = (176, 182, 190)
STEEL_LIGHT = (246, 248, 250)

THREAD = (196, 32, 40)
THREAD_LIGHT = (238, 96, 96)

CX = 33.0
TOP, BOTTOM = 14.0, 66.0  # dome top and lower edge of the rim


def _half_width(y):
    """Half width of the thimble's body at height y: a gently widening cone."""
    return 16.0 + (y - 24.0) * 0.17


def _gold(t):
    """Metal ramp: 0 deep shadow, 0.55 plain gold, 0.85 light, 1 shine."""
    if t < 0.55:
        return mix(GOLD_DARK, GOLD, t / 0.55)
    if t < 0.85:
        return mix(GOLD, GOLD_LIGHT, (t - 0.55) / 0.3)
    return mix(GOLD_LIGHT, GOLD_SHINE, (t - 0.85) / 0.15)


def _cylinder_light(u):
    """Light across a cylinder lit from the upper left: u from -1 (left) to 1 (right)."""
    t = 1.0 - ((u + 0.38) / 1.25) ** 2
    t = max(0.0, t)
    return 0.18 + 0.82 * t


def _body_colour(x, y):
    hw = _half_width(y)
    u = max(-1.0, min(1.0, (x - CX) / hw))
    return _gold(_cylinder_light(u))


def _dome_colour(x, y):
    # The cap continues the body's light and darkens a little towards its crown edge.
    hw = _half_width(23)
    u = max(-1.0, min(1.0, (x - CX) / hw))
    t = _cylinder_light(u)
    if y < 23.0:
        v = (23.0 - y) / 10.0
        t = t * (1.0 - 0.28 * v * v) + 0.12 * max(0.0, 1.0 - abs(u + 0.35) * 2.0) * v
    return _gold(max(0.0, min(1.0, t)))


def thimble_shapes():
    body = polygon([(CX - _half_width(22), 22), (CX + _half_width(22), 22),
                    (CX + _half_width(60), 60), (CX - _half_width(60), 60)])
    dome = ellipse(CX, 23.0, _half_width(23), 10.0) & rect(0, 0, W, 23.0)
    rim = ellipse(CX, 61.5, _half_width(60) + 2.5, 4.5) | rect(
        CX - _half_width(57) - 2.5, 56.5, CX + _half_width(57) + 2.5, 61.5)
    return body, dome, rim


NEEDLE_EYE = (64.0, 12.0)
NEEDLE_TIP = (2.5, 50.0)


def _needle_point(t):
    return (NEEDLE_EYE[0] + (NEEDLE_TIP[0] - NEEDLE_EYE[0]) * t,
            NEEDLE_EYE[1] + (NEEDLE_TIP[1] - NEEDLE_EYE[1]) * t)


def needle_shape(grow=0.0):
    ex, ey = NEEDLE_EYE
    tx, ty = NEEDLE_TIP
    dx, dy = tx - ex, ty - ey
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    nx, ny = -uy, ux

    def inside(x, y):
        px, py = x - ex, y - ey
        along = px * ux + py * uy
        across = abs(px * nx + py * ny)
        if along < -2.2 - grow or along > ln + grow:
            return False
        # Round head, straight shank, a long taper to the point.
        if along < 0:
            return along * along + across * across <= (2.2 + grow) ** 2
        taper = ln - 16.0
        r = 2.2 if along < taper else 2.2 * (ln - along) / 16.0
        return across <= r + grow

    return inside


def thread_points():
    return bezier((63.5, 12.0), (67.5, 26.0), (56.0, 38.0), (63.5, 53.0), 28)


KNOT = (63.5, 54.5)  # a knot at the thread's end


def _needle_crossings(thimble):
    """Where the needle passes into and out of the metal, inset by a hole's radius."""
    inside = [thimble.inside(*_needle_point(i / 200.0)) for i in range(201)]
    first = inside.index(True)
    last = 200 - inside[::-1].index(True)
    return (first + 5) / 200.0, (last - 5) / 200.0


def render(make_canvas=Canvas):
    """The emblem as a canvas and the set of its opaque pixels. The icons hand in a canvas
    that paints it larger."""
    c = make_canvas(W, H, OUTLINE)
    body, dome, rim = thimble_shapes()
    thimble = body | dome | rim
    needle = Shape(needle_shape(), (0, 0, W, H))
    needle_outline = Shape(needle_shape(1.0), (0, 0, W, H))
    thread = polyline(thread_points(), 1.15) | circle(KNOT[0], KNOT[1], 1.9)
    thread_outline = polyline(thread_points(), 1.9) | circle(KNOT[0], KNOT[1], 2.7)

    # Needle behind the thimble.
    def steel(x, y):
        ex, ey = NEEDLE_EYE
        tx, ty = NEEDLE_TIP
        ln = math.hypot(tx - ex, ty - ey)
        nx, ny = -(ty - ey) / ln, (tx - ex) / ln
        across = (x - ex) * nx + (y - ey) * ny  # negative side faces the light
        return mix(STEEL_LIGHT, STEEL_DARK, max(0.0, min(1.0, (across + 1.6) / 3.4)))

    c.fill(needle, steel)
    # The eye: a dark slot near the head.
    ex, ey = NEEDLE_EYE
    ux, uy = (NEEDLE_TIP[0] - ex), (NEEDLE_TIP[1] - ey)
    ln = math.hypot(ux, uy)
    ux, uy = ux / ln, uy / ln
    c.fill(capsule(ex + ux * 0.6, ey + uy * 0.6, ex + ux * 4.6, ey + uy * 4.6, 0.75), OUTLINE)
    # Thread through the eye, hanging down the right side.
    c.fill(thread_outline - thimble, (110, 14, 20))
    c.fill(thread - thimble, lambda x, y: mix(THREAD_LIGHT, THREAD, min(1.0, abs(x - 62) / 3.0)))
    c.fill(circle(KNOT[0] - 0.6, KNOT[1] - 0.6, 0.8), THREAD_LIGHT, 0.8)

    # Thimble: a dark rim line, then the metal.
    for part in (body, dome, rim):
        c.fill(grown(part, 1.0), OUTLINE)
    c.fill(body, _body_colour)
    c.fill(dome, _dome_colour)
    _dimples(c)
    c.fill(rim, _rim_colour)
    c.fill(rect(CX - 30, 57.0, CX + 30, 57.8) & rim, mix(GOLD_DARK, GOLD, 0.5), 0.7)
    c.fill(ellipse(CX, 61.5, _half_width(60) + 2.5, 4.5) & rect(0, 64.6, W, 66.5), GOLD_DARK, 0.5)

    # Where the needle enters and leaves the metal: small shadowed holes.
    for t in _needle_crossings(thimble):
        hx, hy = _needle_point(t)
        c.fill(ellipse(hx, hy, 2.3, 2.3), (60, 40, 4), 0.9)
        c.fill(ellipse(hx + 0.6, hy + 0.6, 1.2, 1.2), (30, 20, 2), 0.9)

    silhouette = grown(thimble, 1.0) | needle_outline | (thread_outline - thimble)
    opaque = c.mask(silhouette, 0.5)
    return c, opaque


def _rim_colour(x, y):
    hw = _half_width(60) + 2.5
    u = max(-1.0, min(1.0, (x - CX) / hw))
    t = _cylinder_light(u)
    # A rolled edge: brighter along its middle line.
    band = 1.0 - min(1.0, abs(y - 60.5) / 4.0)
    return _gold(min(1.0, t * (0.8 + 0.35 * band)))


def _dimples(c):
    rows = []
    y = 27.0
    k = 0
    while y < 55.0:
        rows.append((y, k))
        y += 4.2
        k += 1
    for y, k in rows:
        hw = _half_width(y)
        for j in range(-6, 7):
            ang = (j + (0.5 if k % 2 else 0.0)) * 14.0
            if abs(ang) > 80:
                continue
            s = math.sin(math.radians(ang))
            co = math.cos(math.radians(ang))
            x = CX + hw * s
            rx = max(0.45, 1.25 * co)
            base = _body_colour(x, y)
            c.fill(ellipse(x, y, rx, 1.2), mix(base, GOLD_DARK, 0.75))
            c.fill(ellipse(x + 0.5 * co, y + 0.55, rx * 0.7, 0.55), mix(base, GOLD_SHINE, 0.45), 0.8)
    # A few dimples on the cap, in two arcs.
    for ry, count, r_x in ((19.5, 5, 11.0), (16.2, 3, 6.0)):
        for j in range(count):
            s = (j - (count - 1) / 2) / ((count - 1) / 2 if count > 1 else 1)
            x = CX + r_x * s
            base = _dome_colour(x, ry)
            c.fill(ellipse(x, ry + abs(s) * 1.5, 1.0, 0.9), mix(base, GOLD_DARK, 0.7))
