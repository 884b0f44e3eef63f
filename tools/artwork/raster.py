"""A tiny anti-aliased rasteriser: shapes are point predicates with a bounding box.

Everything is plain floating-point arithmetic on the Python standard library, so the same
code gives the same pixels on every machine. Colours are (r, g, b) tuples of 0..255 floats.
"""

import math

SS = 4  # samples per pixel side for coverage

# The display scale the canvases draw at: shapes, places and sizes stay in the design's
# pixels, and a canvas made at scale z holds round(w * z) by round(h * z) device pixels.
_ZOOM = 1.0


def set_zoom(z):
    """Makes later canvases draw at display scale z (1.0: the design's own pixels)."""
    global _ZOOM
    _ZOOM = float(z)


def zoom():
    return _ZOOM


def device(v, z=None):
    """A design coordinate's device pixel edge: a half rounds up, so that blocks tile."""
    return int(math.floor(v * (_ZOOM if z is None else z) + 0.5))


class Shape:
    """A region of the plane: inside(x, y) and a bounding box (x0, y0, x1, y1)."""

    def __init__(self, inside, bbox):
        self.inside = inside
        self.bbox = bbox

    def __or__(self, other):
        a, b = self, other
        return Shape(lambda x, y: a.inside(x, y) or b.inside(x, y), _bbox_union(a.bbox, b.bbox))

    def __and__(self, other):
        a, b = self, other
        return Shape(lambda x, y: a.inside(x, y) and b.inside(x, y), _bbox_meet(a.bbox, b.bbox))

    def __sub__(self, other):
        a, b = self, other
        return Shape(lambda x, y: a.inside(x, y) and not b.inside(x, y), a.bbox)

    def moved(self, dx, dy):
        a = self
        x0, y0, x1, y1 = a.bbox
        return Shape(lambda x, y: a.inside(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def _bbox_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _bbox_meet(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def smooth(shape):
    """Mark a shape as having no feature thinner than a pixel (faster coverage)."""
    shape.smooth = True
    return shape


def grown(shape, d):
    """The shape widened by about d pixels (tested at eight neighbours): an outline's shape."""
    k = d * 0.7
    offs = [(d, 0), (-d, 0), (0, d), (0, -d), (k, k), (-k, k), (k, -k), (-k, -k)]
    x0, y0, x1, y1 = shape.bbox
    return Shape(lambda x, y: shape.inside(x, y) or any(shape.inside(x + a, y + b) for a, b in offs),
                 (x0 - d, y0 - d, x1 + d, y1 + d))


def union(*shapes):
    out = shapes[0]
    for s in shapes[1:]:
        out = out | s
    return out


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))


def circle(cx, cy, r):
    rr = r * r
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rr, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    return Shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(cx, cy, r_in, r_out):
    return circle(cx, cy, r_out) - circle(cx, cy, r_in)


def rrect(x0, y0, x1, y1, r):
    """Rectangle with all four corners rounded by radius r."""
    return rrect_corners(x0, y0, x1, y1, (r, r, r, r))


def rrect_corners(x0, y0, x1, y1, radii):
    """Rectangle with corner radii (top-left, top-right, bottom-right, bottom-left)."""
    tl, tr, br, bl = radii

    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        for r, cx, cy, sx, sy in ((tl, x0 + tl, y0 + tl, -1, -1), (tr, x1 - tr, y0 + tr, 1, -1),
                                  (br, x1 - br, y1 - br, 1, 1), (bl, x0 + bl, y1 - bl, -1, 1)):
            if r > 0 and (x - cx) * sx > 0 and (y - cy) * sy > 0:
                return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        return True

    return Shape(inside, (x0, y0, x1, y1))


def polygon(points):
    pts = list(points)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]

    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c

    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def _seg_dist2(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return qx * qx + qy * qy


def capsule(ax, ay, bx, by, r):
    """A thick line with round ends."""
    rr = r * r
    return Shape(lambda x, y: _seg_dist2(x, y, ax, ay, bx, by) <= rr,
                 (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polyline(points, r):
    """A thick polyline with round joins."""
    pts = list(points)
    rr = r * r
    segs = list(zip(pts, pts[1:]))
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]

    def inside(x, y):
        for (ax, ay), (bx, by) in segs:
            if _seg_dist2(x, y, ax, ay, bx, by) <= rr:
                return True
        return False

    return Shape(inside, (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r))


def bezier(p0, p1, p2, p3, steps=16):
    """Points of a cubic Bezier curve."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def arc_points(cx, cy, rx, ry, a0, a1, steps=16):
    """Points along an elliptic arc, angles in degrees, y pointing down."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def mix(c1, c2, t):
    return (c1[0] + (c2[0] - c1[0]) * t, c1[1] + (c2[1] - c1[1]) * t, c1[2] + (c2[2] - c1[2]) * t)


def shade(c, f):
    """Darken (f < 1) or lighten towards white (f > 1)."""
    if f <= 1:
        return (c[0] * f, c[1] * f, c[2] * f)
    return mix(c, (255, 255, 255), min(1.0, f - 1))


class Canvas:
    """Pixels of a picture at the current display scale. fill, fill_hard and mask take shapes
    in design pixels; set paints a design pixel (a block of device pixels); get, blend, mask's
    result, paste's `only` and pixels() speak device pixels."""

    def __init__(self, w, h, colour=(0, 0, 0)):
        self.zoom = _ZOOM
        self.w = device(w, self.zoom)
        self.h = device(h, self.zoom)
        self.p = [list(colour) for _ in range(self.w * self.h)]

    def get(self, x, y):
        return tuple(self.p[y * self.w + x])

    def set(self, x, y, c):
        """Paints the design pixel (x, y)."""
        if self.zoom == 1.0:
            self.set_device(x, y, c)
            return
        for dy in range(device(y, self.zoom), device(y + 1, self.zoom)):
            for dx in range(device(x, self.zoom), device(x + 1, self.zoom)):
                self.set_device(dx, dy, c)

    def set_device(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = list(c)

    def block(self, pixels):
        """The device pixels of a set of design pixels."""
        if self.zoom == 1.0:
            return set(pixels)
        z = self.zoom
        return {(dx, dy) for x, y in pixels for dy in range(device(y, z), device(y + 1, z))
                for dx in range(device(x, z), device(x + 1, z))}

    def samples(self, ss=SS):
        """Samples per device pixel side that keep about `ss` per design pixel side."""
        return ss if self.zoom == 1.0 else max(2, int(round(ss / self.zoom)))

    def blend(self, x, y, c, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        px = self.p[y * self.w + x]
        if a >= 1:
            px[0], px[1], px[2] = c[0], c[1], c[2]
        else:
            px[0] += (c[0] - px[0]) * a
            px[1] += (c[1] - px[1]) * a
            px[2] += (c[2] - px[2]) * a

    def coverage(self, shape, x, y, ss=SS):
        """The share of the device pixel (x, y) inside the shape."""
        z = self.zoom
        ss = self.samples(ss)
        inside = shape.inside
        if getattr(shape, "smooth", False):
            # Shapes without features thinner than a design pixel: a pixel whose corners and
            # centre agree is taken as wholly in or out.
            if z != 1.0:
                # Every device pixel wholly inside one design pixel takes that design pixel's
                # test, made once.
                fx, fy = int(math.floor(x / z)), int(math.floor(y / z))
                if fx == int(math.floor((x + 0.999) / z)) and fy == int(math.floor((y + 0.999) / z)):
                    tiles = shape.__dict__.setdefault("tiles", {})
                    k = tiles.get((fx, fy))
                    if k is None:
                        k = tiles[(fx, fy)] = _corners_and_centre(inside, fx, fy, 1.0)
                    if k in (0, 5):
                        return k / 5.0
            if ss > 2:
                k = _corners_and_centre(inside, x, y, z)
                if k in (0, 5):
                    return k / 5.0
        n = 0
        for j in range(ss):
            sy = (y + (j + 0.5) / ss) / z
            for i in range(ss):
                if inside((x + (i + 0.5) / ss) / z, sy):
                    n += 1
        return n / (ss * ss)

    def _device_box(self, bbox):
        """Device rows and columns that a design bounding box may touch."""
        z = self.zoom
        x0, y0, x1, y1 = bbox
        return (range(max(0, int(math.floor(y0 * z))), min(self.h, int(math.ceil(y1 * z)) + 1)),
                range(max(0, int(math.floor(x0 * z))), min(self.w, int(math.ceil(x1 * z)) + 1)))

    def fill(self, shape, colour, alpha=1.0, ss=SS):
        """Paint a shape; colour may be a function of the pixel centre (x, y), in design
        pixels."""
        z = self.zoom
        rows, cols = self._device_box(shape.bbox)
        for y in rows:
            for x in cols:
                a = self.coverage(shape, x, y, ss)
                if a > 0:
                    c = colour((x + 0.5) / z, (y + 0.5) / z) if callable(colour) else colour
                    self.blend(x, y, c, a * alpha)

    def fill_hard(self, shape, colour, threshold=0.5, ss=SS):
        """Paint the pixels covered at least `threshold`, without blending at the edge, so
        that the outline stays crisp against the transparent colour."""
        z = self.zoom
        for x, y in self.mask(shape, threshold, ss):
            c = colour((x + 0.5) / z, (y + 0.5) / z) if callable(colour) else colour
            self.set_device(x, y, c)

    def mask(self, shape, threshold=0.5, ss=SS):
        """The set of device pixels covered at least `threshold` by the shape."""
        out = set()
        rows, cols = self._device_box(shape.bbox)
        for y in rows:
            for x in cols:
                if self.coverage(shape, x, y, ss) >= threshold:
                    out.add((x, y))
        return out

    def paste(self, other, dx, dy, only=None):
        """Copies another canvas of the same scale to the design place (dx, dy); `only`
        limits the copy to those device pixels of the other canvas."""
        ox, oy = device(dx, self.zoom), device(dy, self.zoom)
        for y in range(other.h):
            for x in range(other.w):
                if only is None or (x, y) in only:
                    self.set_device(x + ox, y + oy, other.get(x, y))

    def pixels(self):
        """Rows top to bottom of (r, g, b) integer tuples."""
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r, g, b = self.p[y * self.w + x]
                row.append((_byte(r), _byte(g), _byte(b)))
            rows.append(row)
        return rows


def _corners_and_centre(inside, x, y, z):
    """How many of the device pixel's four corners (just inside) and its centre are inside."""
    return (inside((x + 0.01) / z, (y + 0.01) / z) + inside((x + 0.99) / z, (y + 0.01) / z) +
            inside((x + 0.01) / z, (y + 0.99) / z) + inside((x + 0.99) / z, (y + 0.99) / z) +
            inside((x + 0.5) / z, (y + 0.5) / z))


def _byte(v):
    return max(0, min(255, int(math.floor(v + 0.5))))


class Lcg:
    """A fixed pseudo-random sequence, identical everywhere (texture noise)."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 4294967296.0
