#!/usr/bin/env python3
"""Draws the game's small UI icons into content/textures/ as PNG files, and the
app's icons for a phone's home screen into web/icons/ (the web app manifest's).

Each icon is a union of simple shapes given by their signed distances, filled
white with a dark outline, so that a widget's colour tints the fill and the
outline stays dark; the coin is drawn in its own golds, for a white widget.
Run it after changing a shape:
    python3 tools/icons.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")
APP_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "icons")

FILL = (255, 255, 255)
INK = (51, 51, 51)
CUFF = (91, 192, 235)


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(x0, y0, x1, y1, r=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def polygon(*pts):
    """A closed polygon, convex or not (inside by the even-odd rule)."""
    def d(x, y):
        inside, best = False, 1e9
        for i in range(len(pts)):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def star(cx, cy, outer, inner, points=5):
    """A star standing on two points, its first point up."""
    pts = []
    for i in range(points * 2):
        a = math.pi * i / points
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return polygon(*pts)


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def coverage(d):
    """Share of a pixel inside a shape at distance d from its edge."""
    return max(0.0, min(1.0, 0.5 - d))


def draw(width, height, layers):
    """Layers from the bottom up, each (distance, fill colour, outline width[, outline colour])."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            r = g = b = a = 0.0
            for shape, colour, outline, *ink in layers:
                ink = ink[0] if ink else INK
                d = shape(px, py)
                edge = coverage(d - outline)  # the outline's outer edge
                if edge <= 0:
                    continue
                inner = coverage(d)
                c = [ink[i] + (colour[i] - ink[i]) * inner for i in range(3)]
                # Over what is below, premultiplied.
                r, g, b = (c[0] * edge + r * (1 - edge), c[1] * edge + g * (1 - edge), c[2] * edge + b * (1 - edge))
                a = edge + a * (1 - edge)
            row += bytes(round(v / a) for v in (r, g, b)) if a > 0 else bytes(3)
            row.append(round(a * 255))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, image):
    width, height, rows = image
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def hand():
    """A hand with the index finger up, as it rests on a screen; a sleeve's cuff below."""
    palm = union(
        box(40, 78, 104, 140, 18),
        capsule(56, 22, 56, 96, 12),     # index finger
        circle(76, 82, 11.5),            # the folded fingers' knuckles
        circle(94, 88, 10.5),
        capsule(104, 94, 104, 112, 9),
        capsule(46, 112, 24, 90, 10),    # thumb
    )
    creases = union(capsule(67, 78, 67, 98, 2), capsule(86, 84, 86, 102, 2), capsule(100, 94, 99, 108, 2))
    cuff = box(44, 134, 100, 156, 4)
    return draw(128, 160, [(palm, FILL, 5), (creases, INK, 0), (cuff, CUFF, 5)])


def drag_arrows():
    """A sideways arrow with a head at each end: drag left or right."""
    shape = union(
        box(58, 40, 198, 56, 3),
        polygon((14, 48), (64, 14), (64, 82)),
        polygon((242, 48), (192, 14), (192, 82)),
    )
    return draw(256, 96, [(shape, FILL, 5)])


def dot():
    return draw(64, 64, [(circle(32, 32, 25), FILL, 5)])


def coin():
    """A gold coin seen face on: a rim lit from above, a face with a sunk ring and a raised star, a shine."""
    rim, face, deep, light, shine, shade, ink = ((236, 158, 24), (255, 200, 61), (226, 146, 18), (255, 226, 122),
                                                 (255, 248, 214), (204, 120, 10), (120, 66, 0))
    return draw(128, 128, [
        (circle(64, 64, 57), rim, 5, ink),
        (minus(circle(64, 64, 57), circle(64, 60, 55)), shade, 0),  # the rim's underside
        (minus(circle(64, 64, 57), circle(64, 68, 55)), light, 0),  # its lit top
        (circle(64, 64, 44), face, 3, deep),
        (minus(circle(64, 64, 38), circle(69, 69, 38)), shine, 0),  # along the face's top left
        (star(64, 66, 26, 11), light, 3, deep),
    ])


def gate_glass():
    """The see-through face of a gate, for its material to tint: a bright edge round a pane
    that clears towards the top, with a faint diagonal shine across it."""
    size, edge = 64, 3
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            if min(x, y, size - 1 - x, size - 1 - y) < edge:
                a = 1.0
            else:
                a = 0.3 + 0.3 * y / (size - 1)
                if abs((x - y * 0.6) - 22) < 5:
                    a += 0.15
            row += bytes((255, 255, 255, round(a * 255)))
        rows.append(bytes(row))
    return size, size, rows


ICONS = {"Hand": hand, "DragArrows": drag_arrows, "Dot": dot, "Coin": coin, "GateGlass": gate_glass}


def gear():
    """A cog with eight teeth round a hole: the start screen's settings."""
    cx = cy = 64

    def tooth(angle):
        c, s = math.cos(angle), math.sin(angle)
        slab = box(-11, 30, 11, 57, 4)  # pointing down from the centre, then turned
        return lambda x, y: slab((x - cx) * c + (y - cy) * s, -(x - cx) * s + (y - cy) * c)
    body = union(circle(cx, cy, 41), *(tooth(i * math.pi / 4) for i in range(8)))
    hole = circle(cx, cy, 21)
    return draw(128, 128, [(lambda x, y: max(body(x, y), -hole(x, y)), FILL, 5)])


ICONS["Gear"] = gear

SKY = (79, 163, 224)
SNAKE = (76, 196, 88)


def scaled(shape, s):
    return lambda x, y: shape(x / s, y / s) * s


def snake(cx, cy, k):
    """The game's snake in a 128-unit square round (cx, cy) scaled by k: an S of body parts, the head up."""
    path = [(-34, 40), (-8, 44), (14, 32), (10, 10), (-14, 2), (-16, -20), (4, -32)]
    body = union(*(capsule(cx + ax * k, cy + ay * k, cx + bx * k, cy + by * k, 11 * k)
                   for (ax, ay), (bx, by) in zip(path, path[1:])))
    head = circle(cx + 14 * k, cy - 36 * k, 18 * k)
    eyes = union(circle(cx + 8 * k, cy - 42 * k, 4 * k), circle(cx + 22 * k, cy - 40 * k, 4 * k))
    return union(body, head), eyes


def app_icon(size, maskable):
    """The home-screen icon. A maskable one is cut by the phone to a circle or a squircle, so its sky
    fills the square and the snake keeps to the middle 80 %; the other is a rounded tile."""
    k = size / 128
    back = box(0, 0, size, size) if maskable else box(2 * k, 2 * k, 126 * k, 126 * k, 26 * k)
    body, eyes = snake(size / 2, size / 2, k * (0.72 if maskable else 0.9))
    return draw(size, size, [(back, SKY, 0), (body, SNAKE, 3 * k), (eyes, INK, 0)])


APP_ICONS = {"icon-192": lambda: app_icon(192, False), "icon-512": lambda: app_icon(512, False),
             "maskable-512": lambda: app_icon(512, True), "apple-touch-icon-180": lambda: app_icon(180, True)}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, make in ICONS.items():
        write_png(os.path.join(OUT, name + ".png"), make())
    os.makedirs(APP_OUT, exist_ok=True)
    for name, make in APP_ICONS.items():
        write_png(os.path.join(APP_OUT, name + ".png"), make())
