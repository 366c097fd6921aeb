#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the about box's pictures into resources/ (run it after changing the art below).

- handpoint.xbm and handpoint_mask.xbm: the 32 x 32 monochrome pointing-hand pointer of the
  link labels. A pixel set in the mask is drawn, black where it is set in the picture too,
  white where not; the rest is transparent. The hot spot is the tip of the finger.
- programicon.bmp: the 32 x 32, 16-colour program picture (a flaming torch before a grey
  domed building, on cyan, in a black frame), stored as a 4-bit BMP."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# k: black outline, w: white inside, .: transparent.
HAND = [
    "......kk........................",
    ".....kwwk.......................",
    ".....kwwk.......................",
    ".....kwwk.......................",
    ".....kwwk.......................",
    ".....kwwkkk.....................",
    ".....kwwkwwkkk..................",
    ".....kwwkwwkwwkkk...............",
    ".....kwwkwwkwwkwwk..............",
    ".kk..kwwkwwkwwkwwk..............",
    "kwwk.kwwwwwwwwwwwk..............",
    "kwwwkkwwwwwwwwwwwk..............",
    ".kwwwkwwwwwwwwwwwk..............",
    "..kwwwwwwwwwwwwwwk..............",
    "...kwwwwwwwwwwwwwk..............",
    "...kwwwwwwwwwwwwk...............",
    "....kwwwwwwwwwwwk...............",
    ".....kwwwwwwwwwk................",
    ".....kwwwwwwwwwk................",
    "......kwwwwwwwk.................",
    "......kwwwwwwwk.................",
    "......kkkkkkkkk.................",
] + ["." * 32] * 10
HAND_HOT = (6, 0)

# The 16 colours of the standard palette, in its order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# k black, c cyan, g grey, s silver, w white, d dark grey, o olive (the torch's wood),
# r red, y yellow, m maroon.
INDEX = {"k": 0, "m": 1, "o": 3, "s": 7, "g": 8, "r": 9, "y": 11, "c": 14, "w": 15, "d": 8}

def draw_icon():
    """The program picture, drawn from shapes: rows of palette letters."""
    px = [["c"] * 32 for _ in range(32)]

    def put(x, y, ch):
        if 0 <= x < 32 and 0 <= y < 32:
            px[y][x] = ch

    # The building: a dome with a lantern, a drum, a colonnade and two steps.
    for y in range(4, 12):
        for x in range(6, 26):
            if (x - 15.5) ** 2 / 81 + (y - 11.5) ** 2 / 56 <= 1:
                put(x, y, "s")
    for y in range(6, 12):
        for x in range(19, 25):
            if (x - 15.5) ** 2 / 81 + (y - 11.5) ** 2 / 56 <= 1 and x >= 20:
                put(x, y, "g")
    for y in range(1, 5):
        put(15, y, "g")
        put(16, y, "g")
    for x in range(7, 25):
        put(x, 12, "g")
    for y in range(13, 15):
        for x in range(8, 24):
            put(x, y, "s")
    for x in range(4, 28):
        put(x, 15, "g")
    for y in range(16, 23):
        for x in range(5, 27):
            put(x, y, "d" if x % 3 == 0 and 5 < x < 26 else "s")
    for x in range(3, 29):
        put(x, 23, "g")
    for x in range(2, 30):
        put(x, 24, "g")
    # The torch: a wooden handle leaning right, a maroon cup and its flame.
    for i in range(12):
        put(19 + i // 3, 29 - i, "o")
        put(20 + i // 3, 29 - i, "m")
    for x in range(21, 26):
        put(x, 17, "m")
    flame = [
        "....r....",
        "...ryr...",
        "..ryyr...",
        "..rywyr..",
        ".ryywyyr.",
        ".ryywwyr.",
        "..ryyyr..",
        "...rrr...",
    ]
    for dy, row in enumerate(flame):
        for dx, ch in enumerate(row):
            if ch != ".":
                put(19 + dx, 9 + dy, ch)
    # The frame.
    for i in range(32):
        put(i, 0, "k")
        put(i, 31, "k")
        put(0, i, "k")
        put(31, i, "k")
    return ["".join(row) for row in px]


def check(art, width, height, name):
    if len(art) != height or any(len(row) != width for row in art):
        bad = [i for i, row in enumerate(art) if len(row) != width]
        raise SystemExit(f"{name}: rows must be {width} wide and {height} high (rows {bad})")


def write_xbm(path, name, bits, hot=None):
    """bits: rows of 0/1, least significant bit leftmost, as the format has it."""
    height, width = len(bits), len(bits[0])
    data = []
    for row in bits:
        for x in range(0, width, 8):
            byte = 0
            for i in range(8):
                if x + i < width and row[x + i]:
                    byte |= 1 << i
            data.append(byte)
    lines = [f"#define {name}_width {width}", f"#define {name}_height {height}"]
    if hot:
        lines += [f"#define {name}_x_hot {hot[0]}", f"#define {name}_y_hot {hot[1]}"]
    lines.append(f"static unsigned char {name}_bits[] = {{")
    for i in range(0, len(data), 12):
        lines.append("   " + ", ".join(f"0x{b:02x}" for b in data[i : i + 12]) + ",")
    lines[-1] = lines[-1].rstrip(",") + " };"
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_bmp4(path, art):
    """A bottom-up 4-bit BMP with the 16-colour palette; rows padded to 4 bytes."""
    height, width = len(art), len(art[0])
    stride = ((width + 1) // 2 + 3) // 4 * 4
    pixels = b""
    for row in reversed(art):
        idx = [INDEX[ch] for ch in row]
        packed = bytes((idx[x] << 4) | (idx[x + 1] if x + 1 < width else 0)
                       for x in range(0, width, 2))
        pixels += packed + b"\0" * (stride - len(packed))
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16,
                       16)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def main():
    check(HAND, 32, 32, "HAND")
    icon = draw_icon()
    check(icon, 32, 32, "ICON")
    write_xbm(os.path.join(HERE, "handpoint.xbm"), "handpoint",
              [[ch == "k" for ch in row] for row in HAND], HAND_HOT)
    write_xbm(os.path.join(HERE, "handpoint_mask.xbm"), "handpoint_mask",
              [[ch != "." for ch in row] for row in HAND])
    write_bmp4(os.path.join(HERE, "programicon.bmp"), icon)


if __name__ == "__main__":
    main()
