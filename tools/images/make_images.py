#!/usr/bin/python3
"""Makes the debug console's and the cursor's images (RGBA PNGs, power-of-two).

data/debug/paneBG.png  1024 x 256: console backdrop; log area 999 x 220 at the
                       top left, scroll track at x 1000-1014, y 6-209, input
                       line box below the log
data/debug/paneDot.png 16 x 16: the scroll position dot
data/ui/target.png     32 x 32: the mouse cursor, a crosshair

Pure-black opaque texels are avoided: user-interface images are loaded with
black made transparent.
"""
import math
import os
import struct
import sys
import tempfile
import zlib


def write_png(path, width, height, rgba):
    """rgba: bytes of width * height * 4, rows from the top."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = width * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    handle, temp = tempfile.mkstemp(dir=folder, prefix=".img-")
    with os.fdopen(handle, "wb") as out:
        out.write(png)
    os.chmod(temp, 0o644)
    os.replace(temp, path)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.data = bytearray(width * height * 4)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.data[i:i + 4] = bytes(colour)

    def fill(self, x0, y0, x1, y1, colour):
        """Fills x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.fill(x0, y0, x1, y0 + 1, colour)
        self.fill(x0, y1 - 1, x1, y1, colour)
        self.fill(x0, y0, x0 + 1, y1, colour)
        self.fill(x1 - 1, y0, x1, y1, colour)


def pane_background():
    c = Canvas(1024, 256)
    # Log area with a soft vertical gradient.
    for y in range(220):
        t = y / 219.0
        shade = (int(18 + 10 * t), int(24 + 12 * t), int(40 + 16 * t), 230)
        c.fill(0, y, 999, y + 1, shade)
    c.frame(0, 0, 999, 220, (90, 110, 150, 255))
    # Scroll track.
    c.fill(1000, 6, 1015, 210, (40, 48, 70, 230))
    c.frame(1000, 6, 1015, 210, (90, 110, 150, 255))
    # Input line box (the typed command is drawn at y 235).
    c.fill(0, 226, 999, 256, (24, 30, 52, 240))
    c.frame(0, 226, 999, 256, (120, 140, 190, 255))
    c.fill(12, 236, 26, 246, (200, 200, 90, 255))  # prompt marker
    return c


def pane_dot():
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
            a = max(0.0, min(1.0, 6.5 - d))
            if a > 0:
                c.put(x, y, (230, 230, 250, int(255 * a)))
    return c


def cursor_target():
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            d = math.hypot(dx, dy)
            ring = max(0.0, 1.0 - abs(d - 11.0))
            cross = 0.0
            if abs(dx) < 1.0 and 3 <= abs(dy) <= 15:
                cross = 1.0
            if abs(dy) < 1.0 and 3 <= abs(dx) <= 15:
                cross = 1.0
            a = max(ring, cross)
            if a > 0:
                c.put(x, y, (255, 255, 255, int(255 * a)))
    c.fill(15, 15, 17, 17, (255, 255, 255, 255))
    return c


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data")
    for rel, canvas in (("debug/paneBG.png", pane_background()),
                        ("debug/paneDot.png", pane_dot()),
                        ("ui/target.png", cursor_target())):
        write_png(os.path.join(data, rel), canvas.width, canvas.height, bytes(canvas.data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
