#!/usr/bin/env python3
"""Draws the demo level's media into demo/: sprite sheets (PNG with their .sps description and a
normal map for every lit sprite), the snow texture the game's area type loads, and short WAV
sounds, one of them with cue markers for sync points.

Everything is drawn from code with a fixed random seed, so running it again writes the same
bytes. Python 3 standard library only. Run from anywhere; the output is committed.
"""
import io
import math
import pathlib
import random
import struct
import wave
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "demo"
MEDIA = ROOT / "Media"
SNOW = ROOT / "Scripts" / "src" / "Wobrin_Kesto" / "Media" / "Textures" / "Particles" / "Snow"

# ---- images ------------------------------------------------------------------------------------


class Image:
    """RGBA pixels, row 0 at the top; channels are floats 0..1 while drawing."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]

    def get(self, x, y):
        return self.px[y][x]

    def blend(self, x, y, rgb, alpha=1.0):
        """Paints `rgb` over the pixel with coverage `alpha` (source-over)."""
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0.0:
            return
        alpha = min(alpha, 1.0)
        r, g, b, a = self.px[y][x]
        out_a = alpha + a * (1.0 - alpha)
        if out_a <= 0.0:
            return
        mix = [(rgb[i] * alpha + (r, g, b)[i] * a * (1.0 - alpha)) / out_a for i in range(3)]
        self.px[y][x] = (mix[0], mix[1], mix[2], out_a)

    def paste(self, other, ox, oy):
        for y in range(other.height):
            for x in range(other.width):
                r, g, b, a = other.px[y][x]
                if a > 0:
                    self.blend(ox + x, oy + y, (r, g, b), a)

    def png(self):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
                png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def ellipse(img, cx, cy, rx, ry, rgb, shade=0.0):
    """A filled, anti-aliased ellipse; `shade` darkens it toward its lower right."""
    for y in range(int(cy - ry - 2), int(cy + ry + 3)):
        for x in range(int(cx - rx - 2), int(cx + rx + 3)):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            d = math.sqrt(dx * dx + dy * dy)
            cover = 1.0 - smooth(1.0 - 1.2 / max(rx, ry), 1.0, d)
            k = 1.0 - shade * max(0.0, (dx + dy) * 0.5)
            img.blend(x, y, tuple(c * k for c in rgb), cover)


def polygon(img, points, rgb, alpha=1.0):
    """A filled polygon, four samples a pixel for soft edges."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
            hits = sum(inside(points, x + sx, y + sy) for sx in (0.25, 0.75) for sy in (0.25, 0.75))
            if hits:
                img.blend(x, y, rgb, alpha * hits / 4.0)


def inside(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        (xi, yi), (xj, yj) = points[i], points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def line(img, x0, y0, x1, y1, width, rgb):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    polygon(img, [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)],
            rgb)


def normal_map(img, bulge=2.5):
    """A normal map from the sprite's coverage: each opaque pixel's height grows with its distance
    from the outline, so lit sprites read as rounded. Green points up the image."""
    w, h = img.width, img.height
    far = 99
    dist = [[0 if img.px[y][x][3] < 0.5 else far for x in range(w)] for y in range(h)]
    for _ in range(2):  # two chamfer passes, forward and backward
        for y in range(h):
            for x in range(w):
                if dist[y][x]:
                    up = dist[y - 1][x] if y else 0
                    left = dist[y][x - 1] if x else 0
                    dist[y][x] = min(dist[y][x], up + 1, left + 1)
        for y in reversed(range(h)):
            for x in reversed(range(w)):
                if dist[y][x]:
                    down = dist[y + 1][x] if y + 1 < h else 0
                    right = dist[y][x + 1] if x + 1 < w else 0
                    dist[y][x] = min(dist[y][x], down + 1, right + 1)

    def height(x, y):
        x, y = max(0, min(w - 1, x)), max(0, min(h - 1, y))
        return math.sqrt(min(dist[y][x], 6) / 6.0)

    out = Image(w, h)
    for y in range(h):
        for x in range(w):
            a = img.px[y][x][3]
            gx = (height(x + 1, y) - height(x - 1, y)) * bulge
            gy = (height(x, y - 1) - height(x, y + 1)) * bulge
            n = (-gx, -gy, 1.0)
            length = math.sqrt(sum(c * c for c in n))
            out.px[y][x] = tuple(c / length * 0.5 + 0.5 for c in n) + (a,)
    return out


# ---- sheets ------------------------------------------------------------------------------------


def write_sheet(name, frames, frame_w, frame_h, clips, pivot=(0.5, 1.0), lit=True, columns=None):
    """Lays `frames` out in a grid and writes name.png, nameNormal.png (when lit) and name.sps.
    `clips` maps a clip name to (frames per second, frame indices). The pivot is a fraction of
    the frame, x from the left, y from the top."""
    columns = columns or len(frames)
    rows = (len(frames) + columns - 1) // columns
    sheet = Image(frame_w * columns, frame_h * rows)
    for i, frame in enumerate(frames):
        sheet.paste(frame, (i % columns) * frame_w, (i // columns) * frame_h)
    MEDIA.mkdir(parents=True, exist_ok=True)
    (MEDIA / (name + ".png")).write_bytes(sheet.png())
    if lit:
        (MEDIA / (name + "Normal.png")).write_bytes(normal_map(sheet).png())
    W, H = sheet.width, sheet.height
    rects = []
    for i in range(len(frames)):
        left, top = (i % columns) * frame_w, (i // columns) * frame_h
        px, py = left + int(frame_w * pivot[0]), top + int(frame_h * pivot[1])
        rects.append((px, py, top, top + frame_h, left, left + frame_w))
    lines = ["%d %d %d %d %d %d" % r for r in rects] + ["$"]
    lines += ["%g %g %g %g %g %g" % (r[0] / W, r[1] / H, r[2] / H, r[3] / H, r[4] / W, r[5] / W)
              for r in rects] + ["$"]
    for r in rects:  # the frame's rectangle as its outline, in image fractions
        corners = [(r[4], r[2]), (r[5], r[2]), (r[5], r[3]), (r[4], r[3])]
        lines.append(" ".join("%g %g" % (x / W, y / H) for x, y in corners))
        lines.append("$")
    lines.append("$")
    for _ in rects:
        lines += ["0 1 1 2 2 3 3 0", "$"]
    lines.append("$")
    for clip, (fps, indices) in clips.items():
        lines += [clip, str(fps)] + [str(i) for i in indices] + ["$"]
    lines.append("$")
    (MEDIA / (name + ".sps")).write_text("\n".join(lines) + "\n")


def character_frame(phase, pose):
    """The main character: a round-headed wanderer with a red scarf. pose is "walk" or "jump"."""
    img = Image(32, 48)
    body, dark, skin, scarf = (0.25, 0.35, 0.6), (0.15, 0.2, 0.35), (0.95, 0.8, 0.65), (0.85, 0.2, 0.15)
    swing = math.sin(phase * 2 * math.pi)
    if pose == "walk":
        legs = [(16 + 6 * swing, 46), (16 - 6 * swing, 46)]
        arms = [(16 - 7 * swing, 30), (16 + 7 * swing, 30)]
        lift = abs(swing) * 1.5
    else:
        tuck = [0.0, 5.0, 2.0][int(phase * 3) % 3]
        legs = [(11, 46 - tuck), (21, 46 - tuck)]
        arms = [(5, 14 + tuck), (27, 14 + tuck)]
        lift = tuck
    hip_y = 34 - lift
    for (fx, fy) in legs:
        line(img, 16, hip_y, fx, fy - lift * 0.5, 4, dark)
    ellipse(img, 16, 26 - lift, 8, 11, body, shade=0.5)
    for (hx, hy) in arms:
        line(img, 16, 20 - lift, hx, hy - lift, 3, body)
    ellipse(img, 16, 11 - lift, 7, 7, skin, shade=0.4)
    polygon(img, [(9, 17 - lift), (23, 17 - lift), (22, 20 - lift), (10, 20 - lift)], scarf)
    polygon(img, [(20, 18 - lift), (27 - 3 * swing, 22 - lift), (25 - 3 * swing, 25 - lift), (19, 20 - lift)], scarf)
    ellipse(img, 19, 10 - lift, 1.2, 1.5, (0.1, 0.1, 0.15))
    return img


def bug_frame(phase):
    img = Image(8, 8)
    wing = 2.5 + 1.5 * math.sin(phase * 2 * math.pi)
    ellipse(img, 2.5, 3, wing, 1.5, (0.8, 0.9, 1.0))
    ellipse(img, 5.5, 3, wing, 1.5, (0.8, 0.9, 1.0))
    ellipse(img, 4, 4.5, 2, 2, (0.95, 0.85, 0.2))
    return img


def flame_frame(phase, rng):
    img = Image(16, 24)
    for layer, (rgb, scale) in enumerate([((1.0, 0.35, 0.05), 1.0), ((1.0, 0.75, 0.2), 0.7),
                                          ((1.0, 0.97, 0.8), 0.4)]):
        sway = math.sin(phase * 2 * math.pi + layer) * 1.5
        pts = []
        for k in range(13):
            t = k / 12.0
            y = 23 - t * 22 * scale - (1 - scale) * 2
            width = 6.5 * scale * math.sin(math.pi * min(1.0, t * 1.15 + 0.05)) * (1 - t * 0.4)
            pts.append((8 + width + sway * t + rng.uniform(-0.4, 0.4), y))
        for k in reversed(range(13)):
            t = k / 12.0
            y = 23 - t * 22 * scale - (1 - scale) * 2
            width = 6.5 * scale * math.sin(math.pi * min(1.0, t * 1.15 + 0.05)) * (1 - t * 0.4)
            pts.append((8 - width + sway * t + rng.uniform(-0.4, 0.4), y))
        polygon(img, pts, rgb, 0.95)
    return img


def torch_image():
    img = Image(12, 40)
    polygon(img, [(4, 8), (8, 8), (7, 40), (5, 40)], (0.4, 0.25, 0.12))
    for y in range(10, 40, 5):
        line(img, 4.5, y, 7.5, y + 1, 0.8, (0.28, 0.17, 0.08))
    polygon(img, [(1, 2), (11, 2), (9, 10), (3, 10)], (0.35, 0.35, 0.4))
    ellipse(img, 6, 3, 5, 2, (0.2, 0.2, 0.22))
    return img


def crystal_frame(phase):
    img = Image(20, 32)
    glow = 0.8 + 0.2 * math.sin(phase * 2 * math.pi)
    base = (0.35 * glow, 0.85 * glow, 0.95 * glow)
    polygon(img, [(10, 0), (18, 12), (14, 31), (6, 31), (2, 12)], base)
    polygon(img, [(10, 0), (10, 31), (6, 31), (2, 12)], tuple(c * 0.7 for c in base))
    polygon(img, [(10, 2), (13, 11), (10, 16), (8, 10)], (0.9, 1.0, 1.0), 0.7)
    return img


def hunter_frame(phase):
    """A low, spiky beast with glowing eyes."""
    img = Image(40, 28)
    step = math.sin(phase * 2 * math.pi) * 3
    fur, dark = (0.3, 0.25, 0.28), (0.16, 0.12, 0.15)
    for fx in (10, 30):
        line(img, fx, 18, fx + step, 27, 4, dark)
        line(img, fx + 3, 18, fx + 3 - step, 27, 4, dark)
    ellipse(img, 20, 15, 15, 8, fur, shade=0.5)
    for k in range(6):
        x = 9 + k * 4
        polygon(img, [(x, 9), (x + 4, 9), (x + 1 + step * 0.2, 2)], dark)
    ellipse(img, 34, 12, 6, 5, fur, shade=0.3)
    ellipse(img, 36, 11, 1.5, 1.5, (1.0, 0.3, 0.1))
    polygon(img, [(37, 14), (40, 15), (37, 16)], (0.95, 0.95, 0.9))
    return img


def cloud_image(rng, w, h):
    img = Image(w, h)
    for _ in range(9):
        rx = rng.uniform(w * 0.12, w * 0.22)
        cx = rng.uniform(rx, w - rx)
        ry = rng.uniform(h * 0.25, h * 0.4)
        cy = rng.uniform(h * 0.4, h - ry)
        ellipse(img, cx, cy, rx, ry, (1.0, 1.0, 1.0))
    for y in range(h):  # the underside a little grey
        for x in range(w):
            r, g, b, a = img.px[y][x]
            k = 1.0 - 0.25 * (y / h)
            img.px[y][x] = (r * k, g * k, b * k * 1.02, a * 0.9)
    return img


def foliage_frame(bend):
    """A fern; bend runs -1 (leaning left) to 1 (leaning right)."""
    img = Image(24, 32)
    for k, spread in enumerate((-0.6, -0.25, 0.0, 0.25, 0.6)):
        x, y = 12.0, 31.0
        angle = -math.pi / 2 + spread + bend * 0.6
        shade = 0.55 + 0.1 * k % 0.3
        for seg in range(7):
            nx, ny = x + math.cos(angle) * 4, y + math.sin(angle) * 4
            line(img, x, y, nx, ny, 2.6 - seg * 0.3, (0.15, shade, 0.2))
            x, y = nx, ny
            angle += (spread * 0.15 + bend * 0.12)
    return img


def ground_tile(rng, top):
    img = Image(32, 32)
    for y in range(32):
        for x in range(32):
            n = rng.uniform(-0.05, 0.05)
            soil = (0.38 + n, 0.27 + n, 0.18 + n)
            img.blend(x, y, soil)
    for _ in range(10):
        ellipse(img, rng.uniform(2, 30), rng.uniform(8, 30), rng.uniform(1.5, 3), rng.uniform(1, 2),
                (0.45, 0.42, 0.4), shade=0.6)
    if top:  # a snow-dusted grass edge
        for x in range(32):
            depth = 5 + int(2 * math.sin(x * 0.7) + rng.uniform(0, 1.5))
            for y in range(depth):
                img.px[y][x] = (0.85, 0.9, 0.95, 1.0) if y < depth - 3 else (0.2, 0.5, 0.2, 1.0)
    return img


def snow_texture():
    img = Image(8, 8)
    ellipse(img, 4, 4, 3.2, 3.2, (1.0, 1.0, 1.0))
    return img


# ---- sounds ------------------------------------------------------------------------------------

RATE = 11025


def wav_bytes(samples, cues=()):
    """16-bit mono; `cues` are (id, sample frame, label) written as a cue chunk with labels."""
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples),
                                    *(max(-32767, min(32767, int(s * 32767))) for s in samples)))
    data = buffer.getvalue()
    if not cues:
        return data

    def chunk(tag, body):
        return tag + struct.pack("<I", len(body)) + body + (b"\x00" if len(body) % 2 else b"")

    cue = struct.pack("<I", len(cues)) + b"".join(
        struct.pack("<II4sIII", cid, frame, b"data", 0, 0, frame) for cid, frame, _ in cues)
    labels = b"".join(chunk(b"labl", struct.pack("<I", cid) + name.encode() + b"\x00")
                      for cid, _, name in cues)
    extra = chunk(b"cue ", cue) + chunk(b"LIST", b"adtl" + labels)
    riff_size = struct.unpack("<I", data[4:8])[0] + len(extra)
    return data[:4] + struct.pack("<I", riff_size) + data[8:] + extra


def looped(n, fn):
    """n samples whose ends meet smoothly (a short cross-fade over the last 5%)."""
    s = [fn(i / RATE) for i in range(n)]
    fade = n // 20
    for i in range(fade):
        t = i / fade
        s[n - fade + i] = s[n - fade + i] * (1 - t) + s[i] * t
    return s


def sounds(rng):
    noise = [rng.uniform(-1, 1) for _ in range(RATE * 2)]

    def lowpass(seq, k):
        out, acc = [], 0.0
        for v in seq:
            acc += (v - acc) * k
            out.append(acc)
        return out

    buzz = looped(RATE // 2, lambda t: 0.35 * math.sin(2 * math.pi * 220 * t + 0.8 * math.sin(
        2 * math.pi * 31 * t)) * (0.7 + 0.3 * math.sin(2 * math.pi * 6 * t)) +
        0.12 * math.copysign(1, math.sin(2 * math.pi * 110 * t)))
    crackle = lowpass(noise[:RATE], 0.25)
    fire = looped(RATE, lambda t: 0.5 * crackle[int(t * RATE)] +
                  (0.5 if rng.random() < 0.002 else 0.0))
    step_n = RATE // 5
    thud = lowpass(noise[:step_n], 0.08)
    step = [thud[i] * 3.0 * math.exp(-i / (RATE * 0.03)) for i in range(step_n)]
    gust = lowpass(lowpass(noise, 0.03), 0.03)
    wind = looped(RATE * 2, lambda t: 4.0 * gust[int(t * RATE)] * (0.6 + 0.4 * math.sin(math.pi * t)))
    beat_n = RATE * 2
    beats = [(1, RATE // 2, "one"), (2, RATE, "two"), (3, RATE * 3 // 2, "three")]
    chime = [0.0] * beat_n
    for start in [0] + [f for _, f, _ in beats]:
        for i in range(min(RATE // 3, beat_n - start)):
            t = i / RATE
            chime[start + i] += 0.4 * math.sin(2 * math.pi * 660 * t) * math.exp(-t * 9)
    return {"buzz.wav": wav_bytes(buzz), "fire.wav": wav_bytes(fire),
            "step.wav": wav_bytes(step), "wind.wav": wav_bytes(wind),
            "chime_cues.wav": wav_bytes(chime, beats)}


# ---- all of it ---------------------------------------------------------------------------------


def main():
    rng = random.Random(44)
    walk = [character_frame(i / 6.0, "walk") for i in range(6)]
    jump = [character_frame(i / 3.0, "jump") for i in range(3)]
    write_sheet("wobrin", walk + jump, 32, 48,
                {"walk": (12, list(range(6))), "jump": (8, [6, 7, 8]), "idle": (1, [0])})
    write_sheet("bug", [bug_frame(i / 2.0) for i in range(2)], 8, 8,
                {"fly": (20, [0, 1])}, pivot=(0.5, 0.5), lit=False)
    write_sheet("flame", [flame_frame(i / 4.0, rng) for i in range(4)], 16, 24,
                {"burn": (10, [0, 1, 2, 3])}, lit=False)
    write_sheet("torch", [torch_image()], 12, 40, {"default": (1, [0])})
    write_sheet("crystal", [crystal_frame(i / 4.0) for i in range(4)], 20, 32,
                {"shine": (4, [0, 1, 2, 3])})
    write_sheet("hunter", [hunter_frame(i / 4.0) for i in range(4)], 40, 28,
                {"prowl": (8, [0, 1, 2, 3])})
    write_sheet("cloud", [cloud_image(rng, 96, 40), cloud_image(rng, 96, 40)], 96, 40,
                {"puff": (1, [0]), "wisp": (1, [1])}, pivot=(0.5, 0.5), lit=False)
    bends = [foliage_frame(-1.0 + 2.0 * i / 6.0) for i in range(7)]
    write_sheet("fern", bends, 24, 32, {"bend": (7, list(range(7)))})
    write_sheet("ground", [ground_tile(rng, True), ground_tile(rng, False)], 32, 32,
                {"top": (1, [0]), "fill": (1, [1])}, pivot=(0.5, 0.5))
    SNOW.mkdir(parents=True, exist_ok=True)
    (SNOW / "SnowTex.png").write_bytes(snow_texture().png())
    for name, data in sounds(rng).items():
        (MEDIA / name).write_bytes(data)
    total = sum(p.stat().st_size for p in list(MEDIA.iterdir()) + list(SNOW.iterdir()))
    print("wrote %d bytes of media into %s" % (total, ROOT))


if __name__ == "__main__":
    main()
