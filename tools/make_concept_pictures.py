#!/usr/bin/env python3
"""Draws the pictures of docs/concepts.md into docs/pictures/: the world's axes and units, how Z
and depth order sprites, and a light with the shadow of an occluder.

Each picture is computed from the rules it shows (a sprite's size from its frame and the unit
resolution, the camera's view from its zoom, the shadow from the light and the box's corners), so
changing a number here redraws it. Python 3 standard library only; running it again writes the
same bytes. Run from anywhere; the output is committed. With a folder as its argument it writes
there instead (the test suite compares that with the committed pictures).
"""
import math
import pathlib
import struct
import sys
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "docs" / "pictures"

# ---- images ------------------------------------------------------------------------------------


class Image:
    """RGB pixels, row 0 at the top, channels 0..1."""

    def __init__(self, width, height, rgb=(1.0, 1.0, 1.0)):
        self.width, self.height = width, height
        self.px = [[rgb] * width for _ in range(height)]

    def blend(self, x, y, rgb, alpha=1.0):
        if 0 <= x < self.width and 0 <= y < self.height and alpha > 0.0:
            old = self.px[y][x]
            self.px[y][x] = tuple(o + (n - o) * alpha for o, n in zip(old, rgb))

    def rect(self, x0, y0, x1, y1, rgb, alpha=1.0):
        for y in range(max(0, int(y0)), min(self.height, int(y1))):
            for x in range(max(0, int(x0)), min(self.width, int(x1))):
                self.blend(x, y, rgb, alpha)

    def line(self, x0, y0, x1, y1, rgb, width=2.0):
        """An antialiased segment: every pixel near it is blended by its distance."""
        pad = int(width) + 2
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1.0
        for y in range(int(min(y0, y1)) - pad, int(max(y0, y1)) + pad + 1):
            for x in range(int(min(x0, x1)) - pad, int(max(x0, x1)) + pad + 1):
                t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
                d = math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))
                self.blend(x, y, rgb, max(0.0, min(1.0, width / 2 + 0.5 - d)))

    def arrow(self, x0, y0, x1, y1, rgb, width=2.0, head=10.0):
        self.line(x0, y0, x1, y1, rgb, width)
        a = math.atan2(y1 - y0, x1 - x0)
        for side in (-0.45, 0.45):
            self.line(x1, y1, x1 - head * math.cos(a + side), y1 - head * math.sin(a + side), rgb,
                      width)

    def polygon(self, points, rgb, alpha=1.0):
        """Fills a convex or concave polygon by the even-odd rule at pixel centres."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.height, int(max(ys)) + 1)):
            cy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= cy) != (by <= cy):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for left, right in zip(xs[::2], xs[1::2]):
                for x in range(max(0, int(left + 0.5)), min(self.width, int(right + 0.5))):
                    self.blend(x, y, rgb, alpha)

    def disc(self, cx, cy, r, rgb, alpha=1.0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, rgb, alpha * max(0.0, min(1.0, r - d + 0.5)))

    def text(self, x, y, words, rgb=(0.1, 0.1, 0.1), scale=2):
        """Writes with the 3 x 5 glyphs below, `scale` pixels a dot."""
        for ch in words.upper():
            glyph = GLYPHS.get(ch, GLYPHS[" "])
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                  y + (row + 1) * scale, rgb)
            x += 4 * scale

    def png(self):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for rgb in row:
                raw.extend(max(0, min(255, round(c * 255))) for c in rgb)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


GLYPHS = {
    " ": ["...", "...", "...", "...", "..."], "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"], "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"], "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"], "6": ["###", "#..", "###", "#.#", "###"],
    "8": ["###", "#.#", "###", "#.#", "###"], "+": ["...", ".#.", "###", ".#.", "..."],
    "-": ["...", "...", "###", "...", "..."], ".": ["...", "...", "...", "...", ".#."],
    "=": ["...", "###", "...", "###", "..."], "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."], "Z": ["###", "..#", ".#.", "#..", "###"],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"], "N": ["##.", "#.#", "#.#", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "P": ["##.", "#.#", "##.", "#..", "#.."], "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."], "E": ["###", "#..", "##.", "#..", "###"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"], "C": ["###", "#..", "#..", "#..", "###"],
    "M": ["#.#", "###", "###", "#.#", "#.#"], "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": ["###", "#..", "###", "..#", "###"], "O": ["###", "#.#", "#.#", "#.#", "###"],
    "L": ["#..", "#..", "#..", "#..", "###"], "G": ["###", "#..", "#.#", "#.#", "###"],
    "W": ["#.#", "#.#", "###", "###", "#.#"], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "B": ["##.", "#.#", "##.", "#.#", "##."], "K": ["#.#", "##.", "#..", "##.", "#.#"],
    "F": ["###", "#..", "##.", "#..", "#.."], "(": [".#.", "#..", "#..", "#..", ".#."],
    ")": [".#.", "..#", "..#", "..#", ".#."], "Q": ["###", "#.#", "#.#", "###", "..#"], ",": ["...", "...", "...", ".#.", "#.."],
}

INK = (0.12, 0.12, 0.14)
GRID = (0.86, 0.88, 0.92)
BLUE = (0.20, 0.40, 0.80)
RED = (0.80, 0.25, 0.20)
GREEN = (0.20, 0.60, 0.30)
ORANGE = (0.95, 0.60, 0.15)

# ---- the world's axes and units ------------------------------------------------------------------

PIXELS_PER_UNIT = 16  # a clip's default unit resolution


def axes_and_units():
    """World units with y up: a 32 x 32-pixel frame at scale 1 covers 2 x 2 units around its pivot,
    and angles turn counter-clockwise from +x."""
    scale = 40  # picture pixels per world unit
    img = Image(480, 360)
    ox, oy = 160, 220  # where the world origin is drawn

    def at(x, y):
        return ox + x * scale, oy - y * scale

    for u in range(-4, 9):
        img.line(*at(u, -4), *at(u, 5), GRID, 1.0)
    for v in range(-4, 6):
        img.line(*at(-4, v), *at(9, v), GRID, 1.0)
    img.arrow(*at(-3.5, 0), *at(7.5, 0), INK)
    img.arrow(*at(0, -3.5), *at(0, 4.5), INK)
    img.text(*at(6.9, -0.35), "+X")
    img.text(*at(0.25, 4.6), "+Y")
    # The sprite: frame 32 x 32 pixels, pivot at its centre.
    half = 32 / PIXELS_PER_UNIT / 2
    x0, y0 = at(2 - half, 2 + half)
    x1, y1 = at(2 + half, 2 - half)
    img.rect(x0, y0, x1, y1, BLUE, 0.35)
    for a, b in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)),
                 ((x0, y1), (x0, y0))):
        img.line(*a, *b, BLUE, 2.0)
    img.disc(*at(2, 2), 4, BLUE)
    img.text(x0, y0 - 16, "32 PX = 2 UNITS")
    # An angle of pi/4 radians, counter-clockwise from +x.
    angle = math.pi / 4
    img.arrow(*at(0, 0), *at(3 * math.cos(angle), 3 * math.sin(angle)), RED)
    steps = 24
    for i in range(steps):
        a0, a1 = angle * i / steps, angle * (i + 1) / steps
        img.line(*at(1.4 * math.cos(a0), 1.4 * math.sin(a0)),
                 *at(1.4 * math.cos(a1), 1.4 * math.sin(a1)), RED, 2.0)
    img.text(*at(1.5, 0.55), "ANGLE", RED)
    img.text(*at(-3.8, -3.2), "1 SQUARE = 1 UNIT")
    return img


# ---- Z and depth ---------------------------------------------------------------------------------


def z_and_depth():
    """Seen from the side: the camera sits at z = -zoom and looks towards +z, so a sprite with a
    smaller Z covers one with a larger Z whatever their depths. The view's height at z = 0 is
    2 * zoom * tan(fov / 2) with the camera's vertical field of view pi / 4."""
    img = Image(520, 300)
    scale = 18  # picture pixels per world unit along z and y
    ox, oy = 60, 150
    zoom = 10.0
    fov = math.pi / 4

    def at(z, y):
        return ox + (z + zoom) * scale, oy - y * scale

    img.arrow(*at(-zoom - 1, 0), *at(15.5, 0), INK)
    img.text(*at(14.2, -0.8), "+Z")
    cam = at(-zoom, 0)
    img.disc(*cam, 7, INK)
    img.text(cam[0] - 20, cam[1] + 14, "CAMERA")
    for sign in (-1, 1):
        img.line(*cam, *at(14, sign * (14 + zoom) * math.tan(fov / 2)), GRID, 1.5)
    # Three sprites edge-on: a wall far back, a crate, a bush in front.
    for z, height, rgb, label in ((8.0, 7.0, (0.55, 0.55, 0.6), "Z 8"), (0.0, 2.0, ORANGE, "Z 0"),
                                  (-3.0, 1.2, GREEN, "Z -3")):
        top = at(z, height / 2)
        bottom = at(z, -height / 2)
        img.rect(top[0] - 3, top[1], top[0] + 3, bottom[1], rgb)
        img.text(top[0] - 10, bottom[1] + 8, label, rgb)
    span = 2 * zoom * math.tan(fov / 2)
    img.text(*at(-zoom + 0.5, 7.5), "VIEW HEIGHT AT Z 0 = %.2f X ZOOM" % (span / zoom))
    img.text(*at(-zoom + 0.5, -7.0), "SMALLER Z COVERS LARGER Z")
    return img


# ---- a light and its occluder's shadow ----------------------------------------------------------


def light_and_shadow():
    """A point light of range 10 and a 2 x 2 box: the shadow is the region behind the box's
    silhouette, cut at the light's range."""
    img = Image(480, 360, (0.08, 0.08, 0.10))
    scale = 16
    ox, oy = 120, 200
    light = (0.0, 0.0)
    light_range = 10.0
    box = [(4.0, -1.0), (6.0, -1.0), (6.0, 1.0), (4.0, 1.0)]

    def at(x, y):
        return ox + x * scale, oy - y * scale

    # Light falling off to its range.
    for y in range(img.height):
        for x in range(img.width):
            wx, wy = (x + 0.5 - ox) / scale, (oy - y - 0.5) / scale
            d = math.hypot(wx - light[0], wy - light[1])
            if d < light_range:
                img.blend(x, y, (1.0, 0.85, 0.55), 0.85 * (1 - d / light_range) ** 1.5)
    # The shadow: each silhouette corner pushed out along its ray to the range.
    angles = sorted(box, key=lambda p: math.atan2(p[1] - light[1], p[0] - light[0]))
    first, last = angles[0], angles[-1]

    def far(p):
        a = math.atan2(p[1] - light[1], p[0] - light[0])
        return light[0] + light_range * 1.2 * math.cos(a), light[1] + light_range * 1.2 * math.sin(a)

    shadow = [first, far(first), far(last), last]
    img.polygon([at(*p) for p in shadow], (0.08, 0.08, 0.10), 0.9)
    img.polygon([at(*p) for p in box], (0.45, 0.45, 0.5))
    img.disc(*at(*light), 6, (1.0, 0.95, 0.7))
    img.text(*at(-1.5, -1.4), "LIGHT", (1.0, 0.95, 0.7))
    img.text(*at(3.3, -1.6), "OCCLUDER", (0.8, 0.8, 0.85))
    img.text(*at(8.5, 2.2), "SHADOW", (0.6, 0.6, 0.7))
    edge = at(light_range, 0)
    img.line(*at(*light), *edge, (0.9, 0.8, 0.5), 1.0)
    img.text(*at(-6.5, 7.0), "RANGE 10", (0.9, 0.8, 0.5))
    return img


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else OUT
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in (("axes-and-units", axes_and_units), ("z-and-depth", z_and_depth),
                       ("light-and-shadow", light_and_shadow)):
        (out / (name + ".png")).write_bytes(draw().png())


if __name__ == "__main__":
    main()
