#!/usr/bin/env python3
"""Draws the program's pictures into resources/: the About box picture (a 137 x 129 bitmap in
16 colours), the program icon (16, 32 and 48 pixel PNGs) and the OK button's check mark.

Standard library only. Run it again after changing a drawing and commit the files it writes:
    python3 tools/draw_resources.py
"""

import os
import struct
import zlib

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# The sixteen colours of the classic VGA palette, by name.
PALETTE = [
    ("black", (0x00, 0x00, 0x00)), ("maroon", (0x80, 0x00, 0x00)),
    ("green", (0x00, 0x80, 0x00)), ("olive", (0x80, 0x80, 0x00)),
    ("navy", (0x00, 0x00, 0x80)), ("purple", (0x80, 0x00, 0x80)),
    ("teal", (0x00, 0x80, 0x80)), ("silver", (0xC0, 0xC0, 0xC0)),
    ("grey", (0x80, 0x80, 0x80)), ("red", (0xFF, 0x00, 0x00)),
    ("lime", (0x00, 0xFF, 0x00)), ("yellow", (0xFF, 0xFF, 0x00)),
    ("blue", (0x00, 0x00, 0xFF)), ("fuchsia", (0xFF, 0x00, 0xFF)),
    ("aqua", (0x00, 0xFF, 0xFF)), ("white", (0xFF, 0xFF, 0xFF)),
]
INDEX = {name: i for i, (name, _) in enumerate(PALETTE)}


class Canvas:
    """A grid of colour names; None is transparent."""

    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour, width=1):
        for i in range(width):
            self.fill(x0 + i, y0 + i, x1 - i, y0 + i, colour)
            self.fill(x0 + i, y1 - i, x1 - i, y1 - i, colour)
            self.fill(x0 + i, y0 + i, x0 + i, y1 - i, colour)
            self.fill(x1 - i, y0 + i, x1 - i, y1 - i, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            x = round(x0 + (x1 - x0) * s / steps)
            y = round(y0 + (y1 - y0) * s / steps)
            self.fill(x, y, x + width - 1, y + width - 1, colour)

    def rgba_rows(self):
        for row in self.pixels:
            out = bytearray()
            for colour in row:
                out += bytes(PALETTE[INDEX[colour]][1]) + b"\xff" if colour else b"\0\0\0\0"
            yield bytes(out)


def write_png(path, canvas):
    raw = b"".join(b"\0" + row for row in canvas.rgba_rows())

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_bmp16(path, canvas):
    """A 4-bit bitmap with the VGA palette, rows bottom-up, each padded to four bytes."""
    row_bytes = ((canvas.width + 1) // 2 + 3) // 4 * 4
    rows = bytearray()
    for row in reversed(canvas.pixels):
        indexes = [INDEX[c] for c in row] + [0]
        packed = bytes(indexes[i] << 4 | indexes[i + 1] for i in range(0, canvas.width, 2))
        rows += packed.ljust(row_bytes, b"\0")
    palette = b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 4, 0, len(rows),
                            3780, 3780, 16, 16))
        f.write(palette + rows)


def about_picture():
    """The stylised computer: monitor with a green screen outline, blue base, red keys."""
    c = Canvas(137, 129, "white")
    # Monitor case with cut corners and a shadow edge.
    c.fill(22, 4, 114, 78, "silver")
    c.frame(22, 4, 114, 78, "black")
    for x, y in ((22, 4), (114, 4), (22, 78), (114, 78)):
        c.dot(x, y, "white")
    c.fill(23, 76, 113, 77, "grey")
    c.fill(112, 5, 113, 77, "grey")
    # Screen: black glass in a thick green outline, with a few segment-like text lines.
    c.fill(30, 11, 106, 67, "black")
    c.frame(30, 11, 106, 67, "lime", width=2)
    c.frame(32, 13, 104, 65, "green")
    for row, length in enumerate((54, 40, 60, 28, 48, 36)):
        y = 18 + row * 7
        c.fill(37, y, 37 + length, y + 1, "lime")
        for bar in range(37 + 9, 37 + length, 13):  # field separators
            c.fill(bar, y - 1, bar, y + 2, "green")
    c.fill(97, 58, 100, 61, "lime")  # caret
    c.fill(104, 71, 107, 73, "lime")  # power lamp
    # Neck and the blue base unit with a drive slot.
    c.fill(58, 79, 78, 84, "grey")
    c.frame(58, 79, 78, 84, "black")
    c.fill(12, 85, 124, 101, "blue")
    c.frame(12, 85, 124, 101, "navy", width=2)
    c.fill(20, 91, 60, 93, "black")
    c.fill(100, 90, 116, 95, "aqua")
    c.frame(100, 90, 116, 95, "navy")
    # Keyboard with rows of red keys.
    c.fill(8, 106, 128, 125, "silver")
    c.frame(8, 106, 128, 125, "black")
    for row, (start, count) in enumerate(((12, 16), (15, 15), (18, 14))):
        y = 109 + row * 5
        for k in range(count):
            x = start + k * 7
            c.fill(x, y, x + 4, y + 2, "red")
            c.fill(x, y + 3, x + 4, y + 3, "maroon")
    c.fill(40, 124, 96, 124, "grey")
    c.fill(34, 123, 96, 123, "red")  # space bar
    return c


def program_icon(size):
    """The same computer reduced to what still reads at 16 pixels, on a transparent ground."""
    c = Canvas(size, size, None)

    def p(v):
        return round(v * size / 48)

    c.fill(p(4), p(2), p(43), p(30), "silver")
    c.frame(p(4), p(2), p(43), p(30), "black")
    c.fill(p(8), p(6), p(39), p(26), "black")
    c.frame(p(8), p(6), p(39), p(26), "lime", width=max(1, p(2)))
    if size >= 32:
        for row, length in enumerate((20, 14, 17)):
            y = p(12) + row * p(4)
            c.fill(p(13), y, p(13 + length), y + max(0, p(1) - 1), "lime")
    c.fill(p(18), p(31), p(29), p(33), "grey")
    c.fill(p(2), p(34), p(45), p(45), "blue")
    c.frame(p(2), p(34), p(45), p(45), "navy")
    keys = 4 if size < 32 else 6
    step = (p(40) - p(6)) // keys
    width = max(1, step * 2 // 3)
    for k in range(keys):
        x = p(6) + k * step
        c.fill(x, p(38), x + width - 1, p(41), "red")
    return c


def check_mark(size=16):
    """The OK button's glyph: a green tick."""
    c = Canvas(size, size, None)
    c.line(2, 8, 6, 12, "green", width=2)
    c.line(6, 12, 13, 3, "green", width=2)
    c.line(3, 8, 6, 11, "lime")
    c.line(7, 11, 13, 4, "lime")
    return c


def main():
    os.makedirs(RESOURCES, exist_ok=True)
    write_bmp16(os.path.join(RESOURCES, "about.bmp"), about_picture())
    for size in (16, 32, 48):
        write_png(os.path.join(RESOURCES, f"segvane-{size}.png"), program_icon(size))
    write_png(os.path.join(RESOURCES, "check.png"), check_mark())


if __name__ == "__main__":
    main()
