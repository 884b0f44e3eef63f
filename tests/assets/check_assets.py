#!/usr/bin/env python3
"""Checks the committed pictures and pointers: sizes and formats, a strict RLE8 decoding
(no delta codes), the transparent colour outside the cells, emblem and lettering, the hot
spots, and that the generator reproduces every file byte for byte.

    check_assets.py ASSETS_FOLDER GENERATOR_SCRIPT QT_READ_PROGRAM

The decoder here is written apart from the generator's writer on purpose, and is itself
checked against ImageMagick's reading of the same files; QT_READ_PROGRAM shows that Qt, which
the window uses, reads every picture to the same pixels.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ASSETS = None
GENERATOR = None
QT_READ = None

KEY = (3, 2, 1)

# name: (width, height, bits per pixel, compression)
BITMAPS = {
    "skin0.bmp": (289, 447, 8, 1),
    "skin1.bmp": (289, 447, 8, 1),
    "skin2.bmp": (289, 447, 8, 1),
    "skin3.bmp": (289, 447, 8, 1),
    "skin4.bmp": (289, 447, 8, 1),
    "shape.bmp": (68, 75, 8, 0),
    "faces_faded.bmp": (544, 32, 24, 0),
    "faces_coloured.bmp": (544, 32, 24, 0),
    "config_off.bmp": (96, 32, 24, 0),
    "config_on.bmp": (96, 32, 24, 0),
    "fixed_faces.bmp": (96, 32, 24, 0),
    "banner0.bmp": (275, 50, 8, 1),
    "banner1.bmp": (275, 50, 8, 1),
}
# name: hot spot, and the direction the finger points to (the hot spot is the drawn pixel
# farthest that way)
CURSORS = {"up_hand.cur": ((6, 0), (0, -1)), "diagonal_hand.cur": ((1, 3), (-1, -1))}
ICON = "window_icon.ico"

# The open panel's controls (x, y, width, height), from the form's design.
GRID = [(5, 10), (43, 10), (78, 10), (113, 10), (148, 10), (183, 10),
        (5, 45), (43, 45), (78, 45), (113, 45), (148, 45),
        (5, 80), (43, 80), (78, 80), (113, 80), (148, 80), (204, 80), (242, 80),
        (5, 115), (43, 115), (78, 115), (113, 115), (148, 115), (204, 115), (242, 115),
        (204, 150), (242, 150)]
CONTROLS = [(x, y, 32, 32) for x, y in GRID] + [
    (5, 150, 175, 32), (2, 198, 275, 50), (2, 250, 275, 50), (2, 302, 275, 50),
    (199, 57, 6, 6), (10, 368, 118, 32),
    (137, 368, 32, 32), (172, 368, 32, 32), (207, 368, 32, 32), (242, 368, 32, 32)]
EMBLEM_BOX = (220, 0, 289, 80)  # the emblem's corner of the panel, right edge exclusive
LETTERING_TOP = 402  # the maker's lettering runs below the last row of controls (y 368..399)
CELL_SLACK = 1  # a cell reaches one pixel around its control
JOINED_BLOCK = (0, 4, 282, 405)  # skin 0's one block may fill this whole box


MAX_ABSOLUTE_RUN = 254  # the longest absolute run every reader the builds meet decodes right


class DecodeError(Exception):
    pass


def _u32(b, o):
    return struct.unpack_from("<I", b, o)[0]


def _i32(b, o):
    return struct.unpack_from("<i", b, o)[0]


def decode_rle8(data, w, h):
    """Strict RLE8: every row ends with end-of-line exactly at its width (the last row with
    end-of-bitmap), absolute runs of 3 to 254 padded to 16 bits, no delta, nothing after.
    Returns rows of indices, bottom row first.

    An absolute run of 255 is valid RLE8, yet Wine's decoder keeps the padded length in a
    byte: 256 wraps to 0 and the Windows build draws the picture wrong, so none may ship."""
    rows = []
    row = []
    i = 0
    n = len(data)
    while True:
        if i + 2 > n:
            raise DecodeError("stream ends without end-of-bitmap")
        a, b = data[i], data[i + 1]
        i += 2
        if a > 0:
            row.extend([b] * a)
        elif b == 0 or b == 1:
            if len(row) != w:
                raise DecodeError("row %d has %d pixels" % (len(rows), len(row)))
            rows.append(row)
            row = []
            if b == 1:
                break
            if len(rows) == h:
                raise DecodeError("more rows than the height")
        elif b == 2:
            raise DecodeError("delta code at byte %d" % (i - 2))
        else:
            if b > MAX_ABSOLUTE_RUN:
                raise DecodeError("absolute run of %d at byte %d" % (b, i - 2))
            if i + b > n:
                raise DecodeError("absolute run past the end")
            row.extend(data[i:i + b])
            i += b + (b & 1)
        if len(row) > w:
            raise DecodeError("row %d longer than the width" % len(rows))
    if len(rows) != h:
        raise DecodeError("%d rows instead of %d" % (len(rows), h))
    if i != n:
        raise DecodeError("%d bytes after end-of-bitmap" % (n - i))
    return rows


def read_bmp(path):
    """Returns (info dict, rows of (r, g, b) top to bottom, palette or None)."""
    with open(path, "rb") as f:
        b = f.read()
    if b[:2] != b"BM" or _u32(b, 2) != len(b):
        raise DecodeError("bad signature or file size")
    offset = _u32(b, 10)
    if _u32(b, 14) != 40:
        raise DecodeError("not a 40-byte info header")
    w, h = _i32(b, 18), _i32(b, 22)
    planes, bpp, comp, size, _, _, used = struct.unpack_from("<HHIIiiI", b, 26)
    if planes != 1 or w <= 0 or h <= 0:
        raise DecodeError("bad planes or size")
    palette = None
    if bpp == 8:
        count = used or 256
        if count > 256 or 54 + 4 * count > offset:
            raise DecodeError("palette does not fit")
        palette = [(b[54 + 4 * k + 2], b[54 + 4 * k + 1], b[54 + 4 * k]) for k in range(count)]
    data = b[offset:]
    if comp == 1:
        if bpp != 8 or size != len(data):
            raise DecodeError("RLE8 header does not match the data")
        idx = decode_rle8(data, w, h)
    elif comp == 0:
        stride = ((w * bpp + 31) // 32) * 4
        if len(data) != stride * h:
            raise DecodeError("pixel data of the wrong length")
        idx = []
        for y in range(h):
            line = data[y * stride:(y + 1) * stride]
            if any(line[(w * bpp) // 8:]):
                raise DecodeError("row padding not zero")
            if bpp == 8:
                idx.append(list(line[:w]))
            elif bpp == 24:
                idx.append([(line[3 * x + 2], line[3 * x + 1], line[3 * x]) for x in range(w)])
            else:
                raise DecodeError("unexpected bit depth")
    else:
        raise DecodeError("unexpected compression %d" % comp)
    if bpp == 8:
        if max(max(r) for r in idx) >= len(palette):
            raise DecodeError("index outside the palette")
        rows = [[palette[k] for k in r] for r in idx[::-1]]
    else:
        rows = idx[::-1]
    return {"w": w, "h": h, "bpp": bpp, "comp": comp}, rows, palette


def read_icon_entry(path):
    """Returns (type, entry fields, bitmap info header fields, image bytes)."""
    with open(path, "rb") as f:
        b = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", b, 0)
    if reserved != 0 or count != 1:
        raise DecodeError("not a single-image icon or cursor")
    entry = struct.unpack_from("<BBBBHHII", b, 6)
    size, off = entry[6], entry[7]
    if off + size != len(b):
        raise DecodeError("image does not end the file")
    img = b[off:]
    header = struct.unpack_from("<IiiHHIIiiII", img, 0)
    return kind, entry, header, img


def _mask(img, start, rows=32):
    """1-bit rows (4 bytes each, bottom up) as lists of bits, top row first."""
    out = []
    for y in range(rows):
        v = struct.unpack_from(">I", img, start + 4 * y)[0]
        out.append([(v >> (31 - x)) & 1 for x in range(32)])
    return out[::-1]


def imagemagick_rgb(path, w, h):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    if len(raw) != 3 * w * h:
        raise DecodeError("ImageMagick gave %d bytes" % len(raw))
    return [[tuple(raw[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def _within(x, y, box):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


def _cell_zone(x, y):
    for cx, cy, cw, ch in CONTROLS:
        if cx - CELL_SLACK <= x < cx + cw + CELL_SLACK and cy - CELL_SLACK <= y < cy + ch + CELL_SLACK:
            return True
    return False


_cache = {}


def bmp(name):
    if name not in _cache:
        _cache[name] = read_bmp(os.path.join(ASSETS, name))
    return _cache[name]


class Formats(unittest.TestCase):
    def test_bitmaps_have_their_size_and_format(self):
        for name, (w, h, bpp, comp) in BITMAPS.items():
            with self.subTest(name=name):
                info, rows, _ = bmp(name)
                self.assertEqual((info["w"], info["h"], info["bpp"], info["comp"]), (w, h, bpp, comp))
                self.assertEqual((len(rows), len(rows[0])), (h, w))

    def test_our_decoding_agrees_with_imagemagick(self):
        if shutil.which("convert") is None:
            self.skipTest("ImageMagick is not installed")
        for name, (w, h, _, _) in BITMAPS.items():
            with self.subTest(name=name):
                self.assertEqual(bmp(name)[1], imagemagick_rgb(os.path.join(ASSETS, name), w, h))

    def test_qt_reads_every_picture_alike(self):
        for name in list(BITMAPS) + list(CURSORS) + [ICON]:
            with self.subTest(name=name):
                out = subprocess.run([QT_READ, os.path.join(ASSETS, name)], check=True,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
                head, _, raw = out.partition(b"\n")
                w, h = (int(v) for v in head.split())
                if name in BITMAPS:
                    self.assertEqual((w, h), BITMAPS[name][:2])
                    rows = [[tuple(raw[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)]
                            for y in range(h)]
                    self.assertEqual(rows, bmp(name)[1])
                else:
                    self.assertEqual((w, h), (32, 32))

    def test_cursors_are_monochrome_32_with_their_hot_spots(self):
        for name, (hot, (dx, dy)) in CURSORS.items():
            with self.subTest(name=name):
                kind, entry, header, img = read_icon_entry(os.path.join(ASSETS, name))
                self.assertEqual(kind, 2)
                self.assertEqual((entry[0], entry[1]), (32, 32))
                self.assertEqual((entry[4], entry[5]), hot)
                self.assertEqual(header[:5], (40, 32, 64, 1, 1))
                self.assertEqual(len(img), 40 + 8 + 128 + 128)
                xor = _mask(img, 48)
                and_ = _mask(img, 48 + 128)
                # The hot spot lies on the hand's black outline, with a white finger beside it.
                self.assertEqual((and_[hot[1]][hot[0]], xor[hot[1]][hot[0]]), (0, 0))
                near = [xor[hot[1] + dy][hot[0] + dx] for dy in (0, 1, 2) for dx in (0, 1, 2)
                        if and_[hot[1] + dy][hot[0] + dx] == 0]
                self.assertIn(1, near)
                # The finger's tip is the hot spot: nothing is drawn farther in its direction.
                reach = max(dx * x + dy * y for y in range(32) for x in range(32) if not and_[y][x])
                self.assertEqual(reach, dx * hot[0] + dy * hot[1])
                # No inverting pixels (transparent and white at once).
                self.assertFalse(any(and_[y][x] and xor[y][x] for y in range(32) for x in range(32)))

    def test_window_icon_is_32_with_256_colours(self):
        kind, entry, header, img = read_icon_entry(os.path.join(ASSETS, ICON))
        self.assertEqual(kind, 1)
        self.assertEqual((entry[0], entry[1], entry[2]), (32, 32, 0))
        self.assertEqual(header[:5], (40, 32, 64, 1, 8))
        self.assertEqual(len(img), 40 + 1024 + 1024 + 128)
        pal = [(img[40 + 4 * k + 2], img[40 + 4 * k + 1], img[40 + 4 * k]) for k in range(256)]
        pix = [[pal[img[1064 + 32 * (31 - y) + x]] for x in range(32)] for y in range(32)]
        # Four quarters, each a shrunk program face: the quarters differ from one another.
        quarters = [[row[16 * (q % 2):16 * (q % 2) + 16] for row in pix[16 * (q // 2):16 * (q // 2) + 16]]
                    for q in range(4)]
        self.assertEqual(len({repr(q) for q in quarters}), 4)
        self.assertTrue(all(b == 0 for b in img[1064 + 1024:]))  # opaque everywhere


class Panel(unittest.TestCase):
    def test_transparent_outside_cells_emblem_and_lettering(self):
        for k in range(5):
            with self.subTest(skin=k):
                rows = bmp("skin%d.bmp" % k)[1]
                stray = [(x, y) for y in range(447) for x in range(289)
                         if rows[y][x] != KEY and y < LETTERING_TOP and not _cell_zone(x, y)
                         and not _within(x, y, EMBLEM_BOX)
                         and not (k == 0 and _within(x, y, JOINED_BLOCK))]
                self.assertEqual(stray[:5], [])

    def test_every_control_sits_on_its_cell(self):
        for k in range(5):
            rows = bmp("skin%d.bmp" % k)[1]
            for cx, cy, cw, ch in CONTROLS:
                with self.subTest(skin=k, control=(cx, cy)):
                    inset = 1 if cw <= 6 else 3
                    holes = [(x, y) for y in range(cy + inset, cy + ch - inset)
                             for x in range(cx + inset, cx + cw - inset) if rows[y][x] == KEY]
                    self.assertEqual(holes, [])

    def test_skins_differ_only_in_their_cells(self):
        skins = [bmp("skin%d.bmp" % k)[1] for k in range(5)]
        for k in range(1, 5):
            with self.subTest(skin=k):
                outside = [(x, y) for y in range(447) for x in range(289)
                           if skins[k][y][x] != skins[0][y][x] and not _cell_zone(x, y)
                           and not _within(x, y, JOINED_BLOCK)]
                self.assertEqual(outside[:5], [])
                self.assertNotEqual(skins[k], skins[0])
        self.assertEqual(len({repr(s) for s in skins}), 5)

    def test_corners_of_buttons_are_cut_in_shaped_skins(self):
        # Rounded, half-rounded and pinked cells take the corner pixel of a button away;
        # plain square cells keep it.
        expect = {1: True, 2: True, 3: False, 4: True}
        for k, cut in expect.items():
            rows = bmp("skin%d.bmp" % k)[1]
            with self.subTest(skin=k):
                self.assertEqual(rows[45][43] == KEY, cut)  # top-left corner of Btn(5)

    def test_lettering_across_the_bottom(self):
        rows = bmp("skin3.bmp")[1]
        cols = [x for x in range(289) if any(rows[y][x] != KEY for y in range(LETTERING_TOP, 447))]
        self.assertGreater(max(cols) - min(cols), 150)

    def test_emblem_matches_the_closed_shape(self):
        shape = bmp("shape.bmp")[1]
        opaque = [(x, y) for y in range(75) for x in range(68) if shape[y][x] != KEY]
        self.assertGreater(len(opaque), 1500)
        for k in range(5):
            skin = bmp("skin%d.bmp" % k)[1]
            with self.subTest(skin=k):
                differ = [(x, y) for x, y in opaque if skin[y][289 - 68 + x] != shape[y][x]]
                self.assertEqual(differ, [])

    def test_pointer_places_land_on_the_emblem(self):
        # DockWindow puts the pointer at (width - 40, 30) of either shape.
        self.assertNotEqual(bmp("shape.bmp")[1][30][28], KEY)
        for k in range(5):
            self.assertNotEqual(bmp("skin%d.bmp" % k)[1][30][249], KEY)

    def test_shape_is_yellow_thimble_on_transparent(self):
        shape = bmp("shape.bmp")[1]
        for x, y in ((0, 0), (67, 74), (0, 74)):
            self.assertEqual(shape[y][x], KEY)
        body = [shape[y][x] for y in range(30, 55) for x in range(20, 45)]
        r = sum(p[0] for p in body) / len(body)
        g = sum(p[1] for p in body) / len(body)
        b = sum(p[2] for p in body) / len(body)
        self.assertTrue(r > 150 and g > 110 and b < min(r, g) - 60, (r, g, b))

    def test_key_colour_has_one_palette_entry(self):
        for name in ["skin%d.bmp" % k for k in range(5)] + ["shape.bmp"]:
            with self.subTest(name=name):
                self.assertEqual(bmp(name)[2].count(KEY), 1)


def _cells(rows, n):
    return [[row[32 * k:32 * k + 32] for row in rows] for k in range(n)]


def _mean(cell):
    px = [p for row in cell for p in row]
    return tuple(sum(p[c] for p in px) / len(px) for c in range(3))


class Faces(unittest.TestCase):
    def test_seventeen_distinct_program_faces(self):
        coloured = _cells(bmp("faces_coloured.bmp")[1], 17)
        faded = _cells(bmp("faces_faded.bmp")[1], 17)
        self.assertEqual(len({repr(c) for c in coloured}), 17)
        self.assertEqual(len({repr(c) for c in faded}), 17)
        for k in range(17):
            self.assertNotEqual(coloured[k], faded[k])

    def test_faded_faces_are_olive(self):
        for y, row in enumerate(bmp("faces_faded.bmp")[1]):
            for x, (r, g, b) in enumerate(row):
                self.assertTrue(abs(r - g) <= 8 and b < g, (x, y, r, g, b))

    def test_configuration_faces_green_on_red_off(self):
        on = _cells(bmp("config_on.bmp")[1], 3)
        off = _cells(bmp("config_off.bmp")[1], 3)
        for k in range(3):
            r, g, b = _mean(on[k])
            self.assertTrue(g > r + 30 and g > b + 30, (k, r, g, b))
            r, g, b = _mean(off[k])
            self.assertTrue(r > g + 40 and r > b + 60, (k, r, g, b))

    def test_fixed_faces(self):
        rows = bmp("fixed_faces.bmp")[1]
        quit_, info, grid = _cells(rows, 3)
        for cell in (quit_, info, grid):  # on blue
            for r, g, b in (cell[2][2], cell[2][29], cell[29][2], cell[29][29]):
                self.assertTrue(b > r + 40 and b > g + 20, (r, g, b))
        # Yellow on the arrow and on the letter.
        for cell in (quit_, info):
            self.assertTrue(any(p[0] > 200 and p[1] > 180 and p[2] < 100 for row in cell for p in row))
        # The grid's thin lines run along columns and rows 10 and 21 and nowhere else.
        line = grid[5][10]
        for i in range(1, 31):
            for k in (10, 21):
                self.assertEqual(grid[i][k], line)
                self.assertEqual(grid[k][i], line)
        self.assertNotIn(line, [grid[5][x] for x in range(1, 31) if x not in (10, 21)])


class Banners(unittest.TestCase):
    def test_two_different_banners(self):
        self.assertNotEqual(bmp("banner0.bmp")[1], bmp("banner1.bmp")[1])


class Reproduction(unittest.TestCase):
    def test_generator_reproduces_every_file(self):
        committed = sorted(f for f in os.listdir(ASSETS) if f.endswith((".bmp", ".cur", ".ico")))
        expected = sorted(list(BITMAPS) + list(CURSORS) + [ICON])
        self.assertEqual(committed, expected)
        with tempfile.TemporaryDirectory() as out:
            _generate(out, [100])
            self.assertEqual(sorted(os.listdir(out)), expected)
            _same_files(self, out, ASSETS, expected)


# The display scales with pictures of their own, in percent, each set in scale<percent>/.
SCALES = (125, 150, 175, 200, 250, 300)
# The scales the generator must reproduce byte for byte on every run: the fractional path is
# the one the others share. VM_CHECK_ALL_SCALES=1 makes the check take every scale (minutes).
REPRODUCED_SCALES = (125,)


def scaled(v, percent):
    """A design length at a display scale: a half rounds up."""
    return (v * percent + 50) // 100


def _generate(out, percents):
    subprocess.run([sys.executable, GENERATOR, out] + [str(p) for p in percents], check=True)


def _same_files(test, made, committed, names):
    for name in names:
        with test.subTest(name=os.path.join(os.path.basename(committed), name)):
            with open(os.path.join(made, name), "rb") as a, open(os.path.join(committed, name),
                                                                 "rb") as b:
                test.assertTrue(a.read() == b.read(), name + " differs")


class Scaled(unittest.TestCase):
    """Every scale's set: the pictures at the scaled sizes, the closed outline cut from the very
    pixels the open panel shows, the pointer's places on the emblem, the hands' hot spots."""

    def test_every_set_holds_every_picture_at_its_size(self):
        for p in SCALES:
            folder = "scale%d" % p
            self.assertEqual(sorted(os.listdir(os.path.join(ASSETS, folder))),
                             sorted(list(BITMAPS) + list(CURSORS)))
            for name, (w, h, bpp, comp) in BITMAPS.items():
                with self.subTest(name=os.path.join(folder, name)):
                    info, rows, _ = bmp(os.path.join(folder, name))
                    self.assertEqual((info["w"], info["h"], info["bpp"], info["comp"]),
                                     (scaled(w, p), scaled(h, p), bpp, comp))

    def test_qt_reads_every_scaled_picture_alike(self):
        for p in SCALES:
            for name in BITMAPS:
                path = os.path.join("scale%d" % p, name)
                with self.subTest(name=path):
                    out = subprocess.run([QT_READ, os.path.join(ASSETS, path)], check=True,
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
                    head, _, raw = out.partition(b"\n")
                    w, h = (int(v) for v in head.split())
                    rows = [[tuple(raw[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)]
                            for y in range(h)]
                    self.assertEqual(rows, bmp(path)[1])

    def test_closed_shape_is_the_panels_emblem_and_the_pointer_lands_on_it(self):
        for p in SCALES:
            folder = "scale%d" % p
            shape = bmp(os.path.join(folder, "shape.bmp"))[1]
            w, h = len(shape[0]), len(shape)
            opaque = [(x, y) for y in range(h) for x in range(w) if shape[y][x] != KEY]
            self.assertGreater(len(opaque), 1500 * p * p // 10000)
            self.assertNotEqual(shape[scaled(30, p)][w - scaled(40, p)], KEY)
            for k in range(5):
                skin = bmp(os.path.join(folder, "skin%d.bmp" % k))[1]
                left = len(skin[0]) - w
                with self.subTest(scale=p, skin=k):
                    self.assertEqual([(x, y) for x, y in opaque if skin[y][left + x] != shape[y][x]],
                                     [])
                    self.assertEqual([skin[0][0], skin[-1][-1], skin[len(skin) // 2][-1]], [KEY] * 3)
                    self.assertNotEqual(skin[scaled(30, p)][len(skin[0]) - scaled(40, p)], KEY)
                    # Every control still sits on its cell.
                    for cx, cy, cw, ch in CONTROLS:
                        x0, y0 = scaled(cx, p), scaled(cy, p)
                        x1, y1 = scaled(cx + cw, p), scaled(cy + ch, p)
                        inset = scaled(1 if cw <= 6 else 3, p)
                        self.assertNotIn(KEY, [skin[y][x] for y in range(y0 + inset, y1 - inset)
                                               for x in range(x0 + inset, x1 - inset)])

    def test_hands_are_scaled_with_their_hot_spots(self):
        for p in SCALES:
            for name, (hot, (dx, dy)) in CURSORS.items():
                with self.subTest(scale=p, name=name):
                    side = scaled(32, p)
                    kind, entry, header, img = read_icon_entry(os.path.join(ASSETS, "scale%d" % p,
                                                                            name))
                    self.assertEqual((kind, entry[0], entry[1]), (2, side, side))
                    self.assertEqual(header[:5], (40, side, 2 * side, 1, 1))
                    at = (entry[4], entry[5])
                    stride = (side + 31) // 32 * 4
                    masks = img[48:]
                    and_ = [[(masks[stride * (2 * side - 1 - y) + x // 8] >> (7 - x % 8)) & 1
                             for x in range(side)] for y in range(side)]
                    # The hot spot is a drawn pixel at the finger's tip, near the design's
                    # hot spot scaled (blocks of unequal size may move the tip a little).
                    self.assertEqual(and_[at[1]][at[0]], 0)
                    reach = max(dx * x + dy * y for y in range(side) for x in range(side)
                                if not and_[y][x])
                    self.assertEqual(reach, dx * at[0] + dy * at[1])
                    for k in (0, 1):
                        self.assertLessEqual(abs(at[k] - scaled(hot[k], p)), scaled(2, p))

    def test_generator_reproduces_the_scaled_sets(self):
        every = os.environ.get("VM_CHECK_ALL_SCALES") == "1"
        percents = SCALES if every else REPRODUCED_SCALES
        with tempfile.TemporaryDirectory() as out:
            _generate(out, percents)
            for p in percents:
                folder = "scale%d" % p
                _same_files(self, os.path.join(out, folder), os.path.join(ASSETS, folder),
                            sorted(os.listdir(os.path.join(ASSETS, folder))))


class Rle8(unittest.TestCase):
    """The strict decoder, and the generator's run-length writer through it."""

    def test_decoder_accepts_runs_and_padded_absolute_runs(self):
        data = bytes([3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1])
        self.assertEqual(decode_rle8(data, 3, 2), [[7, 7, 7], [1, 2, 3]])

    def test_decoder_rejects_what_a_strict_reader_must(self):
        bad = {  # what: (data, width, height)
            "delta": (bytes([0, 2, 1, 0, 2, 7, 0, 1]), 2, 1),
            "short row": (bytes([1, 7, 0, 1]), 2, 1),
            "long row": (bytes([3, 7, 0, 1]), 2, 1),
            "missing end": (bytes([2, 7]), 2, 1),
            "trailing byte": (bytes([2, 7, 0, 1, 0]), 2, 1),
            "too few rows": (bytes([2, 7, 0, 1]), 2, 2),
            "absolute run of 255": (bytes([0, 255]) + bytes(range(255)) + bytes([0, 0, 1]), 255, 1),
        }
        for what, (data, w, h) in bad.items():
            with self.subTest(what=what):
                with self.assertRaises(DecodeError):
                    decode_rle8(data, w, h)
        # The longest absolute run that ships is read.
        self.assertEqual(decode_rle8(bytes([0, 254]) + bytes(range(254)) + bytes([0, 1]), 254, 1),
                         [list(range(254))])

    def test_writer_round_trips_awkward_rows(self):
        sys.path.insert(0, os.path.dirname(os.path.abspath(GENERATOR)))
        import formats
        rows = [
            [5] * 600,                      # runs longer than 255
            [1, 2],                         # two literals: too short for an absolute run
            [1, 2, 3],                      # shortest absolute run, odd: padded
            [1, 2, 3, 4],                   # even absolute run
            [0, 0, 1, 0, 0, 2, 0, 0],       # zero bytes as data
            [9, 9, 1, 2, 3, 3, 3, 4, 5],    # pairs, triples and literals mixed
            [(k * 37) % 256 for k in range(700)],  # literals longer than 254
            [(k * 37) % 256 for k in range(255)],  # one literal too many for one run
            [1],
        ]
        for row in rows:
            with self.subTest(row=row[:9]):
                data = formats.rle8_row(row) + b"\x00\x01"
                self.assertEqual(decode_rle8(data, len(row), 1), [row])
        picture = formats.bmp8(rows[:1] * 3, [(0, 0, 0)] * 10, rle=True)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "p.bmp")
            with open(path, "wb") as f:
                f.write(picture)
            self.assertEqual(read_bmp(path)[0]["h"], 3)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.stderr.write("usage: check_assets.py ASSETS_FOLDER GENERATOR_SCRIPT QT_READ_PROGRAM "
                         "[unittest args]\n")
        sys.exit(2)
    ASSETS, GENERATOR, QT_READ = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
