#!/usr/bin/env python3
"""Draws the tire picker's pictures: one PNG per tire of the tire table, a side
view with its tread, sidewall and rim, sized by model; double tires as two
wheels one behind the other, track-like models as a track belt over road
wheels, rollers as a smooth drum. Standard library only; the same list gives
the same bytes. Run once and commit the output:

    python3 tools/tires/make_tire_pictures.py resources/assets/tires/tires_new
"""

import math
import os
import struct
import sys
import zlib

SIZE = 160
SAMPLES = 3  # per axis, for smooth edges

# file, kind, size (0..1 of the picture), tread, rim colour, rim windows
TIRES = [
    ("tires_0000_Tuz119Lynx.png", "single", 0.78, "blocks", "silver", 6),
    ("tires_0001_Don72Malamute.png", "single", 0.80, "paddle", "black", 5),
    ("tires_0002_Tuz119Lynx_Trailertire.png", "single", 0.64, "ribs", "silver", 5),
    ("tires_0003_InvictusTypeA.png", "single", 0.76, "blocks", "white", 8),
    ("tires_0004_MinutemanK370.png", "single", 0.84, "paddle", "olive", 6),
    ("tires_0005_WayfarerST7050_Backtire_Double.png", "double", 0.86, "chevron", "steel", 10),
    ("tires_0006_WayfarerST7050_Fronttire_Single.png", "single", 0.86, "ribs", "steel", 10),
    ("tires_0007_WayfarerST7050_Trailer_Double.png", "double", 0.74, "ribs", "steel", 8),
    ("tires_0008_Tayga6455B.png", "single", 0.90, "chevron", "red", 8),
    ("tires_0009_Zikz612C_MobileScalper.png", "single", 0.92, "paddle", "yellow", 6),
    ("tires_0010_HollanderM7_Fronttire.png", "single", 0.82, "blocks", "olive", 6),
    ("tires_0011_HollanderM7_Backtire.png", "double", 0.82, "chevron", "olive", 6),
    ("tires_0012_StepPike_Fronttire.png", "single", 0.74, "blocks", "black", 5),
    ("tires_0013_StepPike_Backtire.png", "single", 0.80, "paddle", "black", 5),
    ("tires_0014_Baikal65206.png", "double", 0.94, "chevron", "steel", 10),
    ("tires_0015_KronenwerkL34.png", "tracks", 0.95, "grousers", "yellow", 4),
    ("tires_0016_WayfarerOFT96.png", "single", 0.88, "chevron", "white", 10),
    ("tires_0017_Arling750R_Backtire.png", "drum", 0.92, "smooth", "yellow", 0),
    ("tires_0018_MuleT1.png", "single", 0.84, "chevron", "olive", 8),
    ("tires_0019_Voron3327.png", "single", 0.86, "paddle", "olive", 6),
    ("tires_0020_Greenway740Cross_Fronttire.png", "single", 0.84, "ribs", "red", 10),
    ("tires_0021_Greenway740Cross_Backtire.png", "double", 0.84, "blocks", "red", 10),
    ("tires_0022_Zikz605E_Fronttire.png", "single", 0.90, "chevron", "steel", 8),
    ("tires_0023_Zikz605E_Trailertire.png", "double", 0.80, "ribs", "steel", 8),
    ("tires_0024_MtkProseka200.png", "single", 0.88, "paddle", "red", 6),
    ("tires_0025_Azov4317DL_Fronttire.png", "single", 0.86, "blocks", "olive", 8),
    ("tires_0026_Azov4317DL_Backtire.png", "double", 0.86, "chevron", "olive", 8),
    ("tires_0027_AlcesC400_Fronttire.png", "single", 0.84, "ribs", "white", 10),
    ("tires_0028_AlcesC400_Backtire.png", "double", 0.84, "blocks", "white", 10),
    ("tires_0029_AramatsuCrayfish.png", "tracks", 0.90, "grousers", "steel", 5),
    ("tires_0030_MuleT1Trailblazer.png", "single", 0.90, "paddle", "black", 6),
    ("tires_0031_Mtk2006_Fronttire.png", "single", 0.92, "chevron", "yellow", 8),
    ("tires_0032_Mtk2006_Backtire.png", "single", 0.96, "chevron", "yellow", 8),
    ("tires_0033_Baikal5916_Fronttire.png", "single", 0.90, "ribs", "red", 10),
    ("tires_0034_Zikz612C.png", "single", 0.92, "blocks", "yellow", 8),
    ("tires_0035_Baikal5916_Backtire.png", "double", 0.90, "chevron", "red", 10),
    ("tires_0036_EpecHWC945.png", "tracks", 0.96, "grousers", "yellow", 3),
    ("tires_0037_DerryLonghorn.png", "single", 0.82, "chevron", "silver", 8),
    ("tires_0039_NotraAllegro.png", "single", 0.76, "ribs", "silver", 10),
    ("tires_0040_ArmigerThunderExpidition.png", "single", 0.86, "paddle", "black", 6),
]

RIMS = {
    "silver": (190, 196, 204),
    "steel": (118, 124, 133),
    "black": (58, 61, 66),
    "white": (226, 228, 230),
    "red": (176, 42, 36),
    "yellow": (222, 166, 28),
    "olive": (92, 106, 60),
}
RUBBER = (32, 34, 38)
RUBBER_LIGHT = (62, 66, 73)
TAU = 2 * math.pi
LIGHT = math.radians(-135)  # light from the upper left


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(c, f):
    return tuple(max(0.0, min(255.0, v * f)) for v in c)


class Wheel:
    """A side view of one tire and its rim, centred at (cx, cy)."""

    def __init__(self, cx, cy, radius, tread, rim, windows, dim=1.0):
        self.cx, self.cy, self.r_out = cx, cy, radius
        self.lug = radius * (0.10 if tread == "paddle" else 0.07 if tread != "ribs" else 0.04)
        self.r_tire = radius - self.lug
        self.r_rim = self.r_tire * (0.50 if tread == "paddle" else 0.58)
        self.tread, self.rim, self.windows, self.dim = tread, RIMS[rim], windows, dim
        self.lugs = {"paddle": 14, "blocks": 22, "chevron": 26, "ribs": 34}[tread]

    def colour(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        rho = math.hypot(dx, dy)
        if rho > self.r_out:
            return None
        theta = math.atan2(dy, dx)
        light = 1.0 + 0.18 * math.cos(theta - LIGHT)
        if rho > self.r_tire:
            depth = (rho - self.r_tire) / self.lug
            skew = 0.35 * depth if self.tread == "chevron" else 0.0
            phase = (theta / TAU * self.lugs + skew) % 1.0
            duty = {"paddle": 0.42, "blocks": 0.58, "chevron": 0.5, "ribs": 0.62}[self.tread]
            if phase > duty:
                return None
            edge = min(phase, duty - phase) / duty
            return shade(mix(RUBBER, RUBBER_LIGHT, 0.3 + edge), light * self.dim)
        if rho > self.r_rim:
            # Sidewall: grooves near the tread, a raised bead ring near the rim.
            band = (rho - self.r_rim) / (self.r_tire - self.r_rim)
            c = mix(RUBBER, RUBBER_LIGHT, 0.25 + 0.35 * math.sin(band * math.pi))
            if band > 0.82:
                groove = (theta / TAU * self.lugs + 0.5) % 1.0
                if groove < 0.35:
                    c = shade(RUBBER, 0.7)
            if 0.06 < band < 0.12:
                c = mix(c, RUBBER_LIGHT, 0.8)
            return shade(c, light * self.dim)
        return self.rim_colour(rho / self.r_rim, theta, light)

    def rim_colour(self, t, theta, light):
        metal = shade(self.rim, 0.85 + 0.35 * (1 - t))
        if t > 0.9:
            return shade(self.rim, (0.75 + 0.25 * light) * self.dim)
        if self.windows and 0.48 < t < 0.8:
            phase = (theta / TAU * self.windows) % 1.0
            if 0.2 < phase < 0.8:
                return shade((24, 25, 28), self.dim)
        if 0.3 < t < 0.36:
            return shade(metal, 0.7 * self.dim)
        bolts = max(5, self.windows)
        for k in range(bolts):
            a = k / bolts * TAU
            bx, by = 0.24 * math.cos(a), 0.24 * math.sin(a)
            px, py = t * math.cos(theta), t * math.sin(theta)
            if math.hypot(px - bx, py - by) < 0.045:
                return shade((70, 72, 76), self.dim)
        if t < 0.14:
            return shade(mix(metal, (240, 240, 240), 0.35), self.dim)
        return shade(metal, light * self.dim)


class Drum:
    """A road roller's smooth steel drum in its yellow frame."""

    def __init__(self, cx, cy, radius, rim):
        self.cx, self.cy, self.r, self.frame = cx, cy, radius, RIMS[rim]

    def colour(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        rho = math.hypot(dx, dy)
        if rho > self.r:
            return None
        t = rho / self.r
        theta = math.atan2(dy, dx)
        light = 1.0 + 0.22 * math.cos(theta - LIGHT)
        if t > 0.93:
            return shade((150, 155, 162), light)
        if t > 0.55:
            ring = (t * 18) % 1.0
            base = (128, 133, 140) if ring > 0.15 else (96, 100, 106)
            return shade(base, light)
        if t > 0.2:
            phase = (theta / TAU * 3) % 1.0
            return shade(self.frame, light) if phase < 0.55 else shade(self.frame, 0.6)
        return shade(mix(self.frame, (40, 40, 40), 0.5), light)


class Track:
    """A track belt with grousers around a frame with road wheels."""

    def __init__(self, size, rim, wheels):
        self.half = size * SIZE * 0.46
        self.end_r = self.half * 0.42
        self.cx, self.cy = SIZE / 2, SIZE / 2 + 4
        self.length = self.half - self.end_r
        self.belt = self.end_r * 0.28
        self.lug = self.end_r * 0.22
        self.frame, self.wheels = RIMS[rim], wheels
        self.pitch = self.end_r * 0.42

    def arc(self, x, y):
        """Signed distance to the belt's outside and the distance along it."""
        dx, dy = x - self.cx, y - self.cy
        if abs(dx) <= self.length:
            d = abs(dy) - self.end_r
            s = dx + self.length if dy > 0 else 3 * self.length + math.pi * self.end_r - dx
            return d, s
        sx = self.length if dx > 0 else -self.length
        ex, ey = dx - sx, dy
        d = math.hypot(ex, ey) - self.end_r
        a = math.atan2(ey, ex)
        if dx > 0:
            s = 2 * self.length + (math.pi / 2 - a) % TAU * self.end_r
        else:
            s = 4 * self.length + math.pi * self.end_r + (math.pi / 2 - a) % TAU * self.end_r
        return d, s

    def colour(self, x, y):
        d, s = self.arc(x, y)
        if d > self.lug:
            return None
        if d > 0:
            if (s / self.pitch) % 1.0 < 0.45:
                return shade(RUBBER_LIGHT, 0.9)
            return None
        if d > -self.belt:
            links = (s / self.pitch) % 1.0
            return RUBBER if links > 0.1 else shade(RUBBER, 0.6)
        inner = self.end_r - self.belt
        dx, dy = x - self.cx, y - self.cy
        # Sprocket and idler at the ends, road wheels along the bottom.
        for sx in (-self.length, self.length):
            rho = math.hypot(dx - sx, dy)
            if rho < inner * 0.9:
                t = rho / (inner * 0.9)
                if t > 0.75:
                    return shade(self.frame, 0.8)
                return shade(self.frame, 1.0 + 0.2 * (1 - t)) if t > 0.25 else (55, 58, 63)
        step = 2 * self.length / max(1, self.wheels)
        for k in range(self.wheels):
            wx = -self.length + step * (k + 0.5)
            rho = math.hypot(dx - wx, dy - inner * 0.45)
            if rho < inner * 0.42:
                t = rho / (inner * 0.42)
                return (70, 74, 80) if t > 0.7 else shade((150, 155, 160), 1.1 - 0.3 * t)
        return shade(self.frame, 0.55 if abs(dy) < inner * 0.2 else 0.75)


def shapes_of(kind, size, tread, rim, windows):
    half = SIZE / 2
    radius = size * half * 0.98
    if kind == "double":
        back = Wheel(half + radius * 0.16, half - radius * 0.1, radius * 0.9, tread, rim, windows, 0.62)
        front = Wheel(half - radius * 0.08, half + radius * 0.05, radius * 0.9, tread, rim, windows)
        return [front, back]
    if kind == "tracks":
        return [Track(size, rim, windows)]
    if kind == "drum":
        return [Drum(half, half, radius, rim)]
    return [Wheel(half, half, radius, tread, rim, windows)]


def render(shapes):
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        row = bytearray([0])  # PNG filter: none
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    for shape in shapes:
                        c = shape.colour(x, y)
                        if c is not None:
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                            cover += 1
                            break
            if cover:
                row += bytes(int(round(acc[i] / cover)) for i in range(3))
                row.append(int(round(255 * cover / n)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, kind, size, tread, rim, windows in TIRES:
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(png(render(shapes_of(kind, size, tread, rim, windows))))
        print(name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/assets/tires/tires_new")
