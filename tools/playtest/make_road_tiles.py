#!/usr/bin/env python3
"""Writes content/Materials/Track/RoadTiles.png: a 4 x 4 grid of light tiles with dark grout.

The road materials tint this texture with their colour, so the tiles stay near white (the tint shows
true) and the grout is dark enough to draw the grid at a distance. Each tile gets its own slight shade
and a soft bevel so the surface reads as paving rather than a flat colour.
"""
import os
import random
import struct
import zlib

SIZE = 256
TILES = 4
GROUT = 4          # grout width in pixels (split over both sides of a tile edge)
GROUT_SHADE = 0.5
BEVEL = 6          # pixels of bevel inside each tile edge


def tile_shades(seed=7):
    rng = random.Random(seed)
    return [[0.90 + rng.uniform(-0.05, 0.05) for _ in range(TILES)] for _ in range(TILES)]


def pixel(x, y, shades):
    cell = SIZE // TILES
    tx, ty = x // cell, y // cell
    lx, ly = x % cell, y % cell
    half = GROUT / 2.0
    # Distance to the nearest tile edge (grout runs along every edge, shared with the neighbour).
    ex = min(lx + 0.5, cell - lx - 0.5)
    ey = min(ly + 0.5, cell - ly - 0.5)
    e = min(ex, ey)
    if e <= half:
        return GROUT_SHADE
    shade = shades[ty][tx]
    if e < half + BEVEL:
        # Lit from the top left: top and left bevels lighter, bottom and right darker.
        k = 1.0 - (e - half) / BEVEL
        lit = 1.0 if (ly < cell / 2 and ey <= ex) or (lx < cell / 2 and ex < ey) else -1.0
        shade += lit * 0.06 * k
    return max(0.0, min(1.0, shade))


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    shades = tile_shades()
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            v = int(round(pixel(x, y, shades) * 255))
            row += [v, v, v]
        rows.append(row)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    write_png(os.path.join(root, "content", "Materials", "Track", "RoadTiles.png"), rows)


if __name__ == "__main__":
    main()
