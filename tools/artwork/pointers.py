"""The two hand pointers, drawn pixel by pixel: '.' transparent, 'X' black, 'o' white."""

from raster import device

# A hand pointing up; the tip of the index finger is the hot spot (6, 0).
UP_HAND = [
    "......XX........................",
    ".....XooX.......................",
    ".....XooX.......................",
    ".....XooX.......................",
    ".....XooX.......................",
    ".....XooXXX.....................",
    ".....XooXooXXX..................",
    ".....XooXooXooXX................",
    ".....XooXooXooXoX...............",
    "..XX.XooXooXooXooX..............",
    ".XooXXooooooooXooX..............",
    ".XoooXoooooooooooX..............",
    "..XooXoooooooooooX..............",
    "...XoXoooooooooooX..............",
    "...XooooooooooooX...............",
    "....XoooooooooooX...............",
    "....XooooooooooX................",
    ".....XoooooooooX................",
    ".....XoooooooooX................",
    ".....XXXXXXXXXXX................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]
UP_HOT = (6, 0)
UP_POINTS = (0, -1)  # the way the finger points

# A hand pointing to the upper left; the tip of the index finger is the hot spot (1, 3).
DIAGONAL_HAND = [
    "................................",
    "................................",
    "..XX............................",
    ".XooX...........................",
    ".XoooX..........................",
    "..XoooX.........................",
    "...XoooX........................",
    "....XoooX.XX....................",
    ".....XoooXooX...................",
    "......XoooXooXX.................",
    ".......XoooXoooXX...............",
    "....XX..XoooXooooX..............",
    "...XooX..XooooXoooX.............",
    "...XoooXXooooooXooX.............",
    "....XoooXoooooooooX.............",
    ".....XoooooooooooooX............",
    "......XooooooooooooX............",
    ".......XoooooooooooX............",
    "........XooooooooooX............",
    ".........XoooooooooX............",
    "..........XooooooooX............",
    "...........XoooooooX............",
    "............XooooooX............",
    ".............XXXXXX.............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]
DIAGONAL_HOT = (1, 3)
DIAGONAL_POINTS = (-1, -1)


def zoomed(art, hot, points):
    """The art and its hot spot at the current display scale: every design pixel becomes the
    block of device pixels it covers. The hot spot stays the drawn pixel farthest the way the
    finger points, the one nearest the scaled design hot spot where blocks of unequal size
    leave several."""
    side = device(len(art))
    rows = [[None] * side for _ in range(side)]
    for y, line in enumerate(art):
        for x, ch in enumerate(line):
            for dy in range(device(y), device(y + 1)):
                for dx in range(device(x), device(x + 1)):
                    rows[dy][dx] = ch
    drawn = [(x, y) for y in range(side) for x in range(side) if rows[y][x] != "."]
    reach = max(points[0] * x + points[1] * y for x, y in drawn)
    hx, hy = device(hot[0]), device(hot[1])
    tips = [(x, y) for x, y in drawn if points[0] * x + points[1] * y == reach]
    spot = min(tips, key=lambda p: ((p[0] - hx) ** 2 + (p[1] - hy) ** 2, p[1], p[0]))
    return ["".join(row) for row in rows], spot
