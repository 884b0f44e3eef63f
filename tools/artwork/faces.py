"""Button faces: seventeen program faces on aida cloth, their faded twins, the configuration
faces in green and in red/orange, and the fixed faces (quit, link, position grid)."""

import math

from raster import (Canvas, Shape, arc_points, bezier, capsule, circle, ellipse, grown, mix,
                    polygon, polyline, rect, ring, rrect, shade)

S = 32

CLOTH = (246, 240, 218)
CLOTH_HOLE = (222, 212, 182)
INK = (52, 44, 30)


def _aida(c):
    """Cream aida cloth with a soft bevel, the ground of every program face."""
    for y in range(S):
        for x in range(S):
            col = CLOTH
            if x % 3 == 1 and y % 3 == 1:
                col = CLOTH_HOLE
            elif x % 3 == 1 or y % 3 == 1:
                col = mix(CLOTH, CLOTH_HOLE, 0.3)
            c.set(x, y, col)
    for i in range(S):
        c.set(i, 0, (255, 255, 250))
        c.set(0, i, (255, 255, 250))
        c.set(i, S - 1, (150, 140, 110))
        c.set(S - 1, i, (150, 140, 110))


def _outlined(c, shape, colour, outline=INK, width=1.0):
    c.fill(grown(shape, width), outline)
    c.fill(shape, colour)


def _vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


def _stitch(c, x, y, size, colour):
    """One cross stitch of a chart motif."""
    dark = shade(colour, 0.7)
    c.fill(capsule(x + size - 0.6, y + 0.6, x + 0.6, y + size - 0.6, 0.75), dark)
    c.fill(capsule(x + 0.6, y + 0.6, x + size - 0.6, y + size - 0.6, 0.75), colour)


HEART = [".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."]


# --- the seventeen program faces -------------------------------------------------------

def face_viewer(c):
    """Magnifying glass over a small chart."""
    cols = [(220, 60, 70), (70, 150, 90), (240, 190, 60), (80, 110, 200)]
    c.fill(rect(3, 3, 23, 23), (255, 255, 255))
    for j in range(5):
        for i in range(5):
            col = cols[(i * 3 + j * 2) % 4] if (i + j) % 2 == 0 else (250, 248, 240)
            c.fill(rect(3 + i * 4, 3 + j * 4, 7 + i * 4, 7 + j * 4), col)
    for k in range(6):
        c.fill(rect(3 + k * 4 - 0.5, 3, 3 + k * 4 + 0.5, 23), (120, 120, 130))
        c.fill(rect(3, 3 + k * 4 - 0.5, 23, 3 + k * 4 + 0.5), (120, 120, 130))
    c.fill(capsule(20, 20, 28.5, 28.5, 2.6), INK)
    c.fill(capsule(20.5, 20.5, 28, 28, 1.7), (150, 92, 40))
    c.fill(circle(16, 16, 8.6), INK)
    c.fill(circle(16, 16, 7.4), lambda x, y: mix((235, 248, 255), (150, 200, 235), (y - 8.6) / 15))
    for i in range(2):
        for j in range(2):
            col = cols[(i + 2 * j) % 4]
            c.fill(rect(10 + i * 6, 10 + j * 6, 15.5 + i * 6, 15.5 + j * 6) & circle(16, 16, 6.5),
                   col, 0.75)
    c.fill(ellipse(13, 12, 2.6, 1.6), (255, 255, 255), 0.8)


def face_skein(c):
    """A skein of stranded floss with its paper bands."""
    blue = (58, 112, 200)
    loop = ellipse(16, 16, 13.5, 6.2)
    _outlined(c, loop, lambda x, y: mix((150, 190, 245), blue, min(1.0, abs(y - 14) / 6)))
    for k in range(-13, 14, 3):
        c.fill(capsule(16 + k - 2, 11, 16 + k + 2, 21, 0.5) & loop, shade(blue, 0.7), 0.8)
    c.fill(ellipse(16, 16, 9, 2.2), shade(blue, 0.55))
    for bx in (7.5, 21):
        _outlined(c, rect(bx, 9, bx + 4, 23), (250, 250, 246))
        c.fill(rect(bx, 12, bx + 4, 14), (210, 40, 50))
        c.fill(rect(bx + 0.8, 17, bx + 3.2, 17.8), (90, 90, 90))
        c.fill(rect(bx + 0.8, 19, bx + 3.2, 19.8), (90, 90, 90))


def face_calculator(c):
    body = rrect(6, 3, 26, 29, 2.5)
    _outlined(c, body, _vgrad((120, 124, 136), (70, 72, 84), 3, 29))
    c.fill(rrect(8, 5, 24, 11, 1.0), (170, 200, 150))
    for i in range(3):  # three digits on the display
        x = 15 + i * 3
        c.fill(rect(x, 6.5, x + 2, 9.5), (40, 60, 40), 0.9)
    for j in range(4):
        for i in range(4):
            col = (240, 120, 40) if i == 3 else (236, 236, 240)
            if j == 3 and i == 3:
                col = (120, 200, 90)
            c.fill(rrect(8 + i * 4.2, 13 + j * 4, 11.2 + i * 4.2, 16 + j * 4, 0.6), col)


def face_picture(c):
    _outlined(c, rect(3, 5, 29, 27), (196, 150, 70))
    c.fill(rect(5, 7, 27, 25), _vgrad((120, 180, 240), (210, 235, 255), 7, 19))
    c.fill(circle(21, 11.5, 2.6), (255, 220, 60))
    c.fill(polygon([(5, 25), (5, 19), (10, 14), (16, 20), (20, 17), (27, 22), (27, 25)]),
           _vgrad((90, 170, 80), (40, 110, 50), 14, 25))
    c.fill(polygon([(10, 14), (12, 16), (11, 17), (9, 15.2)]), (250, 250, 250), 0.9)
    c.fill(rect(3, 5, 29, 6), (230, 190, 110))


def face_chart(c):
    """A chart sheet with a stitched flower and heavier lines every five squares."""
    _outlined(c, rect(4, 3, 28, 29), (255, 255, 255))
    pattern = [".....", ".#.#.", "#ooo#", ".#o#.", "..g..", ".ggg."]
    cols = {"#": (220, 70, 120), "o": (250, 200, 50), "g": (70, 150, 70)}
    for j, row in enumerate(pattern):
        for i, ch in enumerate(row):
            if ch in cols:
                c.fill(rect(5 + i * 4.4 + 0.5, 4 + j * 4.2 + 0.5, 9 + i * 4.4, 8 + j * 4.2), cols[ch])
    for k in range(6):
        w = 0.9 if k % 5 == 0 else 0.45
        c.fill(rect(4.5 + k * 4.4 - w / 2, 3, 4.5 + k * 4.4 + w / 2, 29), (110, 120, 150))
    for k in range(7):
        w = 0.9 if k % 5 == 0 else 0.45
        c.fill(rect(4, 3.5 + k * 4.2 - w / 2, 28, 3.5 + k * 4.2 + w / 2), (110, 120, 150))


def face_hoop(c):
    """An embroidery hoop with a stitched heart."""
    c.fill(circle(16, 17, 12), (255, 255, 255))
    for y in range(6, 29):
        for x in range(5, 28):
            if x % 3 == 1 and y % 3 == 1 and (x - 16) ** 2 + (y - 17) ** 2 < 130:
                c.blend(x, y, (215, 210, 190), 1)
    for j, row in enumerate(HEART):
        for i, ch in enumerate(row):
            if ch == "#":
                _stitch(c, 16 - 10.5 + i * 3, 12 + j * 3, 3, (210, 40, 60))
    wood = (196, 140, 70)
    c.fill(ring(16, 17, 11.3, 14.2), INK)
    c.fill(ring(16, 17, 11.9, 13.6), lambda x, y: mix((236, 190, 120), wood, (y - 3) / 28))
    c.fill(rrect(13, 0.5, 19, 4.5, 1), INK)
    c.fill(rect(14, 1.3, 18, 3.7), (200, 200, 210))


def face_needle(c):
    """A needle with a red thread through its eye, the thread running off in a loop."""
    thread = bezier((23.5, 6.5), (31, 12), (27, 27), (17, 25), 20) + bezier(
        (17, 25), (10, 24), (12, 17), (18, 19), 12)[1:]
    c.fill(polyline(thread, 1.5), (140, 16, 28))
    c.fill(polyline(thread, 0.85), lambda x, y: mix((246, 90, 96), (200, 30, 44),
                                                    min(1.0, abs(y - 16) / 12)))
    c.fill(capsule(25.5, 3.5, 5, 28, 1.7), INK)
    c.fill(polygon([(3.6, 29.6), (6.2, 25.2), (7.6, 26.6)]), INK)
    c.fill(capsule(25.3, 3.7, 6.2, 26.6, 0.95),
           lambda x, y: mix((252, 252, 255), (130, 136, 150), min(1.0, abs(x + y - 29.2) / 1.6)))
    c.fill(capsule(24.7, 4.4, 22.6, 6.9, 0.45), INK)
    c.fill(polyline(thread[:3], 0.85), (246, 90, 96))


def face_spool(c):
    """A wooden spool of pink thread."""
    wood = (206, 160, 96)
    _outlined(c, ellipse(16, 26, 11, 3.4), wood)
    _outlined(c, rect(8, 7, 24, 26), (220, 80, 130))
    for y in range(8, 26, 2):
        c.fill(capsule(8.3, y + 0.4, 23.7, y + 1.3, 0.45), (250, 150, 190), 0.8)
    c.fill(rect(8, 7, 12, 26), (120, 20, 60), 0.35)
    c.fill(rect(18, 7, 21, 26), (255, 220, 235), 0.35)
    _outlined(c, ellipse(16, 6.5, 11, 3.4), lambda x, y: mix((240, 205, 150), wood, (x - 5) / 22))
    c.fill(ellipse(16, 6.5, 2.6, 1.1), (110, 70, 30))
    c.fill(capsule(24, 18, 28.5, 27, 0.8), (220, 80, 130))


def face_symbols(c):
    """Chart symbols in a grid."""
    _outlined(c, rect(3, 3, 29, 29), (255, 255, 255))
    for k in range(1, 4):
        c.fill(rect(3 + k * 6.5 - 0.4, 3, 3 + k * 6.5 + 0.4, 29), (150, 160, 180))
        c.fill(rect(3, 3 + k * 6.5 - 0.4, 29, 3 + k * 6.5 + 0.4), (150, 160, 180))

    def at(i, j):
        return 3 + i * 6.5 + 3.25, 3 + j * 6.5 + 3.25

    x, y = at(0, 0)
    c.fill(polygon([(x, y - 2.4), (x + 2.4, y + 2), (x - 2.4, y + 2)]), (200, 40, 60))
    x, y = at(1, 1)
    c.fill(circle(x, y, 2.3), (40, 90, 190))
    x, y = at(2, 2)
    c.fill(rect(x - 2, y - 2, x + 2, y + 2), (40, 140, 70))
    x, y = at(3, 3)
    c.fill(rect(x - 2.4, y - 0.6, x + 2.4, y + 0.6) | rect(x - 0.6, y - 2.4, x + 0.6, y + 2.4),
           (150, 60, 170))
    x, y = at(2, 0)
    c.fill(ring(x, y, 1.3, 2.4), (230, 130, 20))
    x, y = at(0, 2)
    c.fill(polygon([(x, y - 2.5), (x + 2.5, y), (x, y + 2.5), (x - 2.5, y)]), (230, 130, 20))
    x, y = at(3, 1)
    c.fill(polygon([(x, y + 2.4), (x + 2.4, y - 2), (x - 2.4, y - 2)]), (40, 90, 190))
    x, y = at(1, 3)
    c.fill(capsule(x - 2, y - 2, x + 2, y + 2, 0.6) | capsule(x - 2, y + 2, x + 2, y - 2, 0.6),
           (200, 40, 60))


def face_leaflet(c):
    """A pattern leaflet with a folded corner and a stitched heart."""
    page = polygon([(6, 2), (21, 2), (27, 8), (27, 30), (6, 30)])
    _outlined(c, page, (255, 255, 252))
    c.fill(polygon([(21, 2), (21, 8), (27, 8)]), (215, 215, 205))
    c.fill(capsule(21, 2, 21, 8, 0.4) | capsule(21, 8, 27, 8, 0.4), (140, 140, 130))
    for j, row in enumerate(HEART):
        for i, ch in enumerate(row):
            if ch == "#":
                _stitch(c, 16.5 - 10.5 + i * 3 - 0.5, 9 + j * 3, 3, (60, 110, 200))
    for y in (5, 27):
        c.fill(rect(8.5, y - 0.5, 18 if y == 5 else 24.5, y + 0.5), (150, 150, 150))


def face_cross(c):
    """One big cross stitch through the cloth's holes."""
    for hx, hy in ((6, 6), (26, 6), (6, 26), (26, 26)):
        c.fill(circle(hx, hy, 1.8), (160, 150, 120))
    c.fill(capsule(26, 6, 6, 26, 3.4), (20, 80, 40))
    c.fill(capsule(26, 6, 6, 26, 2.5), _vgrad((60, 160, 80), (30, 110, 60), 6, 26))
    c.fill(capsule(6, 6, 26, 26, 3.4), (20, 80, 40))
    c.fill(capsule(6, 6, 26, 26, 2.5), _vgrad((130, 220, 130), (50, 150, 80), 6, 26))
    for t in (0.25, 0.5, 0.75):
        x = 6 + 20 * t
        c.fill(capsule(x - 1.2, x + 1.2, x + 1.2, x - 1.2, 0.35), (30, 110, 60), 0.8)


def face_scissors(c):
    """Embroidery scissors."""
    steel = (190, 195, 205)
    c.fill(polygon([(15, 17), (17.5, 17), (27, 2.5), (25.5, 2)]), INK)
    c.fill(polygon([(15.6, 16.5), (17.2, 16.5), (26.2, 3), (25.5, 2.8)]), steel)
    c.fill(polygon([(14.5, 17), (17, 17), (7.5, 2), (6, 2.5)]), INK)
    c.fill(polygon([(14.8, 16.5), (16.4, 16.5), (7, 2.8), (6.3, 3)]), (225, 228, 235))
    c.fill(circle(16, 17, 1.6), INK)
    for cx, cy in ((10.5, 24), (21.5, 24)):
        c.fill(ring(cx, cy, 2.8, 5.2), INK)
        c.fill(ring(cx, cy, 3.4, 4.6), (212, 170, 50))
    c.fill(capsule(14.3, 18.5, 12.5, 20.5, 1.3) | capsule(17.7, 18.5, 19.5, 20.5, 1.3),
           (212, 170, 50))


def face_machine(c):
    """A sewing machine."""
    c.fill(rrect(3, 24, 29, 29, 1), INK)
    c.fill(rrect(4, 25, 28, 28, 0.6), (90, 120, 160))
    arm = rrect(5, 6, 27, 12, 3) | rect(20, 6, 27, 25) | rrect(5, 6, 10, 18, 2)
    _outlined(c, arm, _vgrad((255, 255, 250), (200, 200, 190), 6, 25))
    c.fill(rect(6.5, 17.5, 8.5, 23.5), (150, 150, 160))
    c.fill(capsule(7.5, 22, 7.5, 24, 0.4), INK)
    c.fill(circle(27.3, 10, 3.3), INK)
    c.fill(circle(27.3, 10, 2.4), (200, 70, 60))
    c.fill(rect(11, 8, 18, 10), (80, 140, 200))
    c.fill(rect(21.5, 14, 25.5, 17), (250, 210, 80))


def face_pincushion(c):
    """A tomato pincushion with pins and its strawberry."""
    for (x0, y0, col) in ((9, 4, (40, 90, 200)), (15, 2, (240, 200, 40)), (22, 5, (40, 160, 80))):
        c.fill(capsule(x0, y0, 16 + (x0 - 16) * 0.3, 14, 0.45), (120, 120, 130))
        c.fill(circle(x0, y0, 1.9), INK)
        c.fill(circle(x0, y0, 1.4), col)
    body = ellipse(16, 19, 12.5, 9)
    _outlined(c, body, lambda x, y: mix((250, 110, 100), (190, 30, 40),
                                        min(1.0, ((x - 12) ** 2 + (y - 15) ** 2) ** 0.5 / 13)))
    for k in (-6, 0, 6):
        c.fill(polyline(bezier((16 + k * 0.4, 10.3), (16 + k * 1.3, 14), (16 + k * 1.3, 24),
                               (16 + k * 0.4, 27.8), 10), 0.45), (140, 20, 30), 0.8)
    c.fill(polygon([(16, 9.5), (12, 11), (14.5, 12), (16, 11.2), (17.5, 12), (20, 11)]),
           (50, 140, 60))
    c.fill(ellipse(26.5, 26, 3, 3.6), INK)
    c.fill(ellipse(26.5, 26, 2.2, 2.8), (220, 60, 60))
    c.fill(rect(25.5, 21.5, 27.5, 23), (60, 150, 60))


def face_bobbin(c):
    """A metal bobbin wound with thread."""
    _outlined(c, ellipse(16, 16, 13, 13), lambda x, y: mix((245, 245, 250), (140, 145, 160),
                                                           ((x - 6) + (y - 6)) / 34))
    c.fill(circle(16, 16, 10), (40, 110, 180))
    for r in (9.2, 7.8, 6.4):
        c.fill(ring(16, 16, r - 0.35, r + 0.35), (120, 180, 240), 0.7)
    c.fill(circle(16, 16, 5), INK)
    c.fill(circle(16, 16, 4.2), (200, 205, 215))
    c.fill(circle(16, 16, 1.7), (70, 72, 80))
    for ang in (30, 150, 270):
        x = 16 + 3 * math.cos(math.radians(ang))
        y = 16 + 3 * math.sin(math.radians(ang))
        c.fill(circle(x, y, 0.8), (90, 92, 100))
    c.fill(polyline(bezier((24, 11), (28, 16), (29, 22), (30, 29), 10), 0.7), (40, 110, 180))


def face_button(c):
    """A sewing button held by a thread cross."""
    _outlined(c, circle(16, 16, 12.5), lambda x, y: mix((255, 190, 90), (210, 120, 30),
                                                       ((x - 4) + (y - 4)) / 26))
    c.fill(ring(16, 16, 9, 10), (190, 100, 20), 0.8)
    c.fill(ring(16, 16, 10, 11), (255, 225, 160), 0.5)
    holes = [(12.5, 12.5), (19.5, 12.5), (12.5, 19.5), (19.5, 19.5)]
    for hx, hy in holes:
        c.fill(circle(hx, hy, 1.7), (120, 60, 10))
    c.fill(capsule(12.5, 12.5, 19.5, 19.5, 1.1), (40, 100, 190))
    c.fill(capsule(19.5, 12.5, 12.5, 19.5, 1.1), (80, 150, 230))


def face_floss_cards(c):
    """Three floss cards wound with different colours."""
    for k, col in enumerate(((220, 70, 90), (60, 150, 90), (70, 110, 210))):
        x = 3 + k * 9
        card = polygon([(x, 5), (x + 8, 5), (x + 8, 9), (x + 6.5, 11), (x + 8, 13), (x + 8, 20),
                        (x + 6.5, 22), (x + 8, 24), (x + 8, 28), (x, 28), (x, 24), (x + 1.5, 22),
                        (x, 20), (x, 13), (x + 1.5, 11), (x, 9)])
        _outlined(c, card, (236, 226, 196))
        c.fill(rect(x + 1.5, 11.5, x + 6.5, 21.5), col)
        for y in range(12, 22, 2):
            c.fill(rect(x + 1.5, y + 0.8, x + 6.5, y + 1.4), shade(col, 0.7), 0.8)
        c.fill(circle(x + 4, 7.5, 1.0), (170, 160, 130))


PROGRAM_FACES = [
    face_viewer,        # 1 viewer and converter
    face_skein,         # 2 floss converter
    face_calculator,    # 3 calculator
    face_picture,       # 4 picture
    face_chart,         # 5 chart design
    face_hoop,          # 6 hoop
    face_needle,        # 7 needle
    face_spool,         # 8 thread spool
    face_symbols,       # 9 symbol editor
    face_leaflet,       # 10 pattern viewer
    face_cross,         # 11 X stitch
    face_scissors,      # 12 scissors
    face_pincushion,    # 13 pincushion
    face_machine,       # 14 embroidery machine
    face_bobbin,        # 15 bobbin
    face_button,        # 16 button
    face_floss_cards,   # 17 thread cards
]


def program_face(n):
    c = Canvas(S, S)
    _aida(c)
    PROGRAM_FACES[n - 1](c)
    return c


def faded(rgb):
    """A face colour faded to olive: its lightness on an olive ramp, with less contrast."""
    r, g, b = rgb
    lum = (0.3 * r + 0.59 * g + 0.11 * b) / 255.0
    return mix((96, 94, 30), (222, 218, 164), 0.15 + 0.8 * lum)


def strip(faces):
    rows = [[] for _ in range(faces[0].h)]
    for f in faces:
        for row, px in zip(rows, f.pixels()):
            row.extend(px)
    return rows


def program_strips():
    faces = [program_face(n) for n in range(1, 18)]
    coloured = strip(faces)
    fade = [[tuple(int(v + 0.5) for v in faded(p)) for p in row] for row in coloured]
    return fade, coloured


# --- configuration faces ----------------------------------------------------------------

ON = {"dark": (18, 84, 34), "mid": (48, 150, 62), "light": (150, 222, 130), "pale": (226, 250, 214)}
OFF = {"dark": (120, 22, 10), "mid": (214, 70, 24), "light": (250, 160, 70), "pale": (255, 232, 200)}


def _config_ground(c, t):
    c.fill(rect(0, 0, S, S), lambda x, y: mix(t["light"], t["mid"], (x + y) / 64.0))
    c.fill(rrect(0, 0, S, S, 0) - rrect(1, 1, S - 1, S - 1, 0), t["dark"])
    c.fill(rect(1, 1, S - 1, 2) | rect(1, 1, 2, S - 1), t["pale"], 0.7)


def config_eye(c, t):
    _config_ground(c, t)
    eye = ellipse(16, 16, 12.5, 7.5) & Shape(
        lambda x, y: (x - 16) ** 2 + (y - 32) ** 2 <= 23 ** 2 and (x - 16) ** 2 + y ** 2 <= 23 ** 2,
        (0, 0, S, S))
    c.fill(grown(eye, 1.0), t["dark"])
    c.fill(eye, (255, 255, 255))
    c.fill(circle(16, 16, 5.4), t["dark"])
    c.fill(circle(16, 16, 4.6), lambda x, y: mix(t["light"], t["mid"], (y - 11) / 10))
    c.fill(circle(16, 16, 2.2), (20, 20, 20))
    c.fill(circle(14.3, 14.3, 1.2), (255, 255, 255))


def config_speaker(c, t):
    _config_ground(c, t)
    box = rect(5, 12, 11, 20) | polygon([(10, 12), (17, 6), (17, 26), (10, 20)])
    c.fill(grown(box, 1.0), t["dark"])
    c.fill(box, lambda x, y: mix((255, 255, 255), t["pale"], (y - 6) / 20))
    for r in (5.0, 8.5, 12.0):
        arc = polyline(arc_points(17, 16, r, r, -45, 45, 12), 1.5)
        c.fill(arc, t["dark"])
        c.fill(polyline(arc_points(17, 16, r, r, -42, 42, 12), 0.8), (255, 255, 255))


def config_disc(c, t):
    _config_ground(c, t)
    c.fill(circle(16, 16, 10.5), t["dark"])
    c.fill(circle(16, 16, 9.5), lambda x, y: mix(t["pale"], t["mid"],
                                                  min(1.0, ((x - 12) ** 2 + (y - 12) ** 2) ** 0.5 / 13)))
    c.fill(ellipse(13, 12, 3.5, 2.2), (255, 255, 255), 0.7)


def config_strip(t):
    faces = []
    for fn in (config_eye, config_speaker, config_disc):
        c = Canvas(S, S)
        fn(c, t)
        faces.append(c)
    return strip(faces)


# --- fixed faces ----------------------------------------------------------------------

YELLOW = (255, 230, 40)
NAVY = (10, 20, 70)
BLUE = (40, 80, 190)


def fixed_quit(c):
    """A yellow arrow pointing down on a dark blue glow."""
    c.fill(rect(0, 0, S, S), lambda x, y: mix((70, 110, 230), NAVY,
                                              min(1.0, ((x - 16) ** 2 + (y - 16) ** 2) ** 0.5 / 17)))
    arrow = polygon([(12, 5), (20, 5), (20, 15), (26, 15), (16, 27), (6, 15), (12, 15)])
    c.fill(grown(arrow, 1.2), (60, 40, 0))
    c.fill(arrow, lambda x, y: mix((255, 252, 190), YELLOW, min(1.0, (x - 6) / 12)))


def fixed_info(c):
    """A yellow letter i on blue."""
    c.fill(rect(0, 0, S, S), lambda x, y: mix((90, 140, 240), BLUE, (x + y) / 64.0))
    c.fill(rect(0, 0, S, 1) | rect(0, 0, 1, S), (150, 190, 255))
    c.fill(rect(0, S - 1, S, S) | rect(S - 1, 0, S, S), NAVY)
    letter = circle(16, 8, 2.8) | rect(13.5, 13, 18.5, 24) | rect(11, 13, 18.5, 15.2) | rect(
        11, 23, 21, 26)
    c.fill(grown(letter, 1.0), (30, 30, 80))
    c.fill(letter, lambda x, y: mix((255, 250, 180), YELLOW, (y - 5) / 20))


def fixed_grid(c):
    """A three-by-three grid of thin lines on blue, lines at 10 and 21."""
    c.fill(rect(0, 0, S, S), lambda x, y: mix((70, 110, 220), (30, 60, 160), (x + y) / 64.0))
    line = (200, 220, 255)
    for k in (10, 21):
        for i in range(S):
            c.set(k, i, line)
            c.set(i, k, line)
    for i in range(S):
        c.set(i, 0, (120, 160, 240))
        c.set(0, i, (120, 160, 240))
        c.set(i, S - 1, NAVY)
        c.set(S - 1, i, NAVY)


def fixed_strip():
    faces = []
    for fn in (fixed_quit, fixed_info, fixed_grid):
        c = Canvas(S, S)
        fn(c)
        faces.append(c)
    return strip(faces)
