#!/usr/bin/env python3
"""The site's icons, drawn at build time: a pipe's cross-section, partly
full of water, on the page's dark ground. Writes icon-192.png, icon-512.png
and favicon.ico (one 32-pixel PNG inside) into the folder given."""
import struct
import sys
import zlib

GROUND = (0x10, 0x18, 0x20)
PIPE = (0x20, 0xC8, 0xC8)
WATER = (0x60, 0x70, 0xFF)


def pixel(x, y, size):
    # Coordinates in units of the icon's size, the pipe centred.
    u, v = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
    r = (u * u + v * v) ** 0.5
    if 0.30 <= r <= 0.38:
        return PIPE
    if r < 0.30 and v > 0.02:
        return WATER
    return GROUND


def png(size):
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y, size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def ico(size):
    image = png(size)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def main():
    out = sys.argv[1]
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))
    with open(f"{out}/favicon.ico", "wb") as f:
        f.write(ico(32))


if __name__ == "__main__":
    main()
