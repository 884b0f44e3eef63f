"""Writers for Windows bitmaps (8-bit palette, plain or RLE8; 24-bit), cursors and icons,
and a palette builder for the 8-bit pictures."""

import struct

PPM_96_DPI = 3780  # pixels per metre at 96 dots per inch


def _file_header(size, offset):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset)


def _info_header(w, h, bpp, compression, image_size, colours):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, image_size, PPM_96_DPI,
                       PPM_96_DPI, colours, 0)


def _palette_bytes(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)


# The longest absolute run written. 255 is valid, but some decoders (Wine's among them) add
# the run's 16-bit padding to its length in a byte, where 255 wraps to 0 and the rest of the
# picture comes apart.
MAX_ABSOLUTE_RUN = 254


def rle8_row(row):
    """One row in RLE8: encoded runs and absolute runs only, never a delta code.

    Absolute runs need at least three bytes (counts 0, 1 and 2 after a zero are escapes),
    hold at most MAX_ABSOLUTE_RUN and are padded to a 16-bit boundary; shorter literal
    stretches become runs of one."""
    out = bytearray()
    n = len(row)
    i = 0
    while i < n:
        run = 1
        while i + run < n and run < 255 and row[i + run] == row[i]:
            run += 1
        if run >= 3 or (run == 2 and not _literal_follows(row, i + 2)):
            out += bytes((run, row[i]))
            i += run
            continue
        # Collect literals until a run of three or more begins.
        j = i
        while j < n and j - i < MAX_ABSOLUTE_RUN:
            if j + 2 < n and row[j] == row[j + 1] == row[j + 2]:
                break
            j += 1
        lit = row[i:j]
        if len(lit) >= 3:
            out += bytes((0, len(lit))) + bytes(lit)
            if len(lit) % 2:
                out.append(0)
        else:
            for v in lit:
                out += bytes((1, v))
        i = j
    return bytes(out)


def _literal_follows(row, i):
    """True when the bytes from i on start a stretch that is not a run of three."""
    return i + 2 < len(row) and not (row[i] == row[i + 1] == row[i + 2])


def bmp8(rows, palette, rle):
    """rows: top to bottom lists of palette indices. RLE8 when rle, else uncompressed."""
    h = len(rows)
    w = len(rows[0])
    bottom_up = rows[::-1]
    if rle:
        data = bytearray()
        for k, row in enumerate(bottom_up):
            data += rle8_row(row)
            data += b"\x00\x00" if k < h - 1 else b"\x00\x01"  # end of line / of bitmap
        compression = 1
    else:
        stride = (w + 3) & ~3
        data = b"".join(bytes(row) + b"\x00" * (stride - w) for row in bottom_up)
        compression = 0
    offset = 14 + 40 + 4 * len(palette)
    return (_file_header(offset + len(data), offset) +
            _info_header(w, h, 8, compression, len(data), len(palette)) +
            _palette_bytes(palette) + bytes(data))


def bmp24(rows):
    """rows: top to bottom lists of (r, g, b)."""
    h = len(rows)
    w = len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in rows[::-1]:
        for r, g, b in row:
            data += bytes((b, g, r))
        data += b"\x00" * (stride - w * 3)
    offset = 14 + 40
    return (_file_header(offset + len(data), offset) + _info_header(w, h, 24, 0, len(data), 0) +
            bytes(data))


def _mask_rows(bits_rows):
    """Pixel rows of 0/1 to 1-bit rows, bottom up, each padded to whole 4-byte words."""
    out = bytearray()
    for row in bits_rows[::-1]:
        words = (len(row) + 31) // 32
        v = 0
        for bit in list(row) + [0] * (32 * words - len(row)):
            v = (v << 1) | bit
        out += v.to_bytes(4 * words, "big")
    return bytes(out)


def cursor(art, hot_x, hot_y):
    """A square monochrome cursor (32x32 at the design's scale) from its lines of art:
    '.' transparent, 'X' black, 'o' white. The AND mask is 1 where transparent; the XOR mask
    is 1 where white."""
    n = len(art)
    assert 0 < n <= 256 and all(len(line) == n for line in art)
    xor = [[1 if ch == "o" else 0 for ch in line] for line in art]
    and_ = [[1 if ch == "." else 0 for ch in line] for line in art]
    masks = _mask_rows(xor) + _mask_rows(and_)
    image = (_info_header(n, 2 * n, 1, 0, len(masks), 2) +
             _palette_bytes([(0, 0, 0), (255, 255, 255)]) + masks)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", n % 256, n % 256, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return head + entry + image


def icon8(rows, palette):
    """A 32x32 icon with a 256-colour palette, fully opaque."""
    assert len(rows) == 32 and len(palette) <= 256
    pal = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    xor = b"".join(bytes(row) for row in rows[::-1])
    and_ = b"\x00" * (4 * 32)
    image = _info_header(32, 64, 8, 0, len(xor) + len(and_), 0) + _palette_bytes(pal) + xor + and_
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 8, len(image), 6 + 16)
    return head + entry + image


def median_cut(colours, k):
    """Up to k representative colours for a {colour: count} histogram, deterministically."""
    boxes = [sorted(colours.items())]
    while len(boxes) < k:
        best = None
        for bi, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][ch] for c in box) - min(c[0][ch] for c in box) for ch in range(3)]
            score = max(spans) * sum(n for _, n in box) ** 0.5
            if best is None or score > best[0]:
                best = (score, bi, spans.index(max(spans)))
        if best is None or best[0] == 0:
            break
        _, bi, ch = best
        box = sorted(boxes[bi], key=lambda cn: (cn[0][ch], cn[0]))
        total = sum(n for _, n in box)
        acc = 0
        cut = 1
        for i, (_, n) in enumerate(box):
            acc += n
            if acc * 2 >= total:
                cut = max(1, min(len(box) - 1, i + 1))
                break
        boxes[bi:bi + 1] = [box[:cut], box[cut:]]
    out = []
    for box in boxes:
        total = sum(n for _, n in box)
        out.append(tuple(int(sum(c[ch] * n for c, n in box) / total + 0.5) for ch in range(3)))
    return out


class Palette:
    """An 8-bit palette. With a key colour, the key sits at index 0 and at no other index,
    and no other colour is ever mapped to it."""

    def __init__(self, images, key=None, size=256):
        hist = {}
        for rows in images:
            for row in rows:
                for c in row:
                    if c != key:
                        hist[c] = hist.get(c, 0) + 1
        room = size - (1 if key is not None else 0)
        body = sorted(hist) if len(hist) <= room else sorted(set(median_cut(hist, room)))
        if key is not None:
            body = [c if c != key else (key[0], key[1], key[2] ^ 1) for c in body]
        self.key = key
        self.colours = ([key] if key is not None else []) + body
        self._first = 1 if key is not None else 0
        self._cache = {key: 0} if key is not None else {}

    def index(self, c):
        i = self._cache.get(c)
        if i is None:
            best = None
            for j in range(self._first, len(self.colours)):
                p = self.colours[j]
                d = (p[0] - c[0]) ** 2 * 3 + (p[1] - c[1]) ** 2 * 4 + (p[2] - c[2]) ** 2 * 2
                if best is None or d < best[0]:
                    best = (d, j)
            i = best[1]
            self._cache[c] = i
        return i

    def map(self, rows):
        return [[self.index(c) for c in row] for row in rows]
