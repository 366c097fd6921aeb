#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the menu icons in packaging/icons/ from the program picture (run it after changing
resources/programicon.bmp).

Each size keeps the picture's one-pixel black frame as a frame of whole pixels (1 pixel up to
63, then size / 32) and fills the inside by nearest-neighbour sampling of the picture's inside,
so the pixel art stays sharp and the 16-pixel icon still has its frame on all four sides."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE = os.path.join(HERE, "..", "resources", "programicon.bmp")
SIZES = (16, 32, 48, 64, 128, 256)


def read_bmp4(path):
    """Rows of (r, g, b), top row first, from an uncompressed 4-bit BMP."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 4 or compression != 0:
        raise SystemExit(f"{path}: expected an uncompressed 16-colour bitmap")
    palette = [tuple(data[14 + header + 4 * i + k] for k in (2, 1, 0)) for i in range(16)]
    stride = ((width * 4 + 31) // 32) * 4
    rows = []
    for y in range(abs(height)):
        row = data[offset + y * stride: offset + (y + 1) * stride]
        rows.append([palette[(row[x // 2] >> (0 if x % 2 else 4)) & 15] for x in range(width)])
    if height > 0:
        rows.reverse()
    return rows


def scaled(picture, size):
    n = len(picture)
    frame = max(1, size // n)
    inner, src = size - 2 * frame, n - 2
    black = picture[0][0]
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            if min(x, y) < frame or max(x, y) >= size - frame:
                row.append(black)
            else:
                sx = 1 + (2 * (x - frame) + 1) * src // (2 * inner)
                sy = 1 + (2 * (y - frame) + 1) * src // (2 * inner)
                row.append(picture[sy][sx])
        out.append(row)
    return out


def write_png(path, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    ihdr = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    picture = read_bmp4(PICTURE)
    if len(picture) != 32 or len(picture[0]) != 32:
        raise SystemExit(f"{PICTURE}: expected 32 x 32 pixels")
    for size in SIZES:
        write_png(os.path.join(HERE, "icons", f"{size}.png"), scaled(picture, size))


if __name__ == "__main__":
    main()
