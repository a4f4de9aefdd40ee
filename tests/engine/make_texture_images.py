#!/usr/bin/env python3
"""Writes the images of the texture tests into resources/intermediate/.

gradient.tga: 64 x 32, 32 bits, rows stored from the bottom up, with an image-ID field, so the
pixels start behind it and not at offset 18. Pixel (x, y), y from the top: red 4x, green 8y,
blue 128, alpha 255 - 4y.

palette.bmp: 9 x 3, 8 bits through a colour table of 6 entries, positive height (rows stored
from the bottom up), rows padded from 9 to 12 bytes. Entry i: blue 40i, green 20i + 10,
red 255 - 30i. Pixel (x, y), y from the top: entry (x + y) % 6.

The tests compute the same pixels themselves; run this again only to change the images.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "resources", "intermediate")


def gradient_tga():
    width, height = 64, 32
    image_id = b"Quorvel"
    header = struct.pack("<BBBHHBHHHHBB", len(image_id), 0, 2, 0, 0, 0, 0, 0,
                         width, height, 32, 0x08)
    rows = []
    for stored in range(height):
        y = height - 1 - stored  # bottom row first
        row = b"".join(bytes((128, 8 * y, 4 * x, 255 - 4 * y)) for x in range(width))
        rows.append(row)
    return header + image_id + b"".join(rows)


def palette_bmp():
    width, height = 9, 3
    entries = 6
    palette = b"".join(bytes((40 * i, 20 * i + 10, 255 - 30 * i, 0)) for i in range(entries))
    row_size = (width + 3) // 4 * 4
    rows = []
    for stored in range(height):
        y = height - 1 - stored  # bottom row first
        row = bytes((x + y) % entries for x in range(width))
        rows.append(row + b"\0" * (row_size - width))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835,
                       entries, 0)
    offset = 14 + len(info) + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in (("gradient.tga", gradient_tga()), ("palette.bmp", palette_bmp())):
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
