#!/usr/bin/env python3
"""Packs the two drawn icons into kelvane.ico for the Windows executables: the 32 x 32 one in
256 colours (a palette bitmap) and the 16 x 16 one in 32-bit colour with alpha, each with the
1-bit mask that older Windows draws with. Only the standard library is used; the .ico is
committed, so building never runs this."""

import struct
import zlib
from pathlib import Path

here = Path(__file__).resolve().parent


def read_png(path):
    """Returns (width, height, colour type, palette, transparency, rows of bytes)."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert depth == 8 and interlace == 0 and colour in (3, 6), (path, depth, colour, interlace)
    channels = 1 if colour == 3 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, colour, chunks.get(b"PLTE", b""), chunks.get(b"tRNS", b""), rows


def mask_rows(width, transparent):
    """The AND mask, bottom row first, each row padded to 4 bytes: 1 where transparent."""
    out = b""
    for row in reversed(transparent):
        bits = bytearray((width + 31) // 32 * 4)
        for x, clear in enumerate(row):
            if clear:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def palette_image(path):
    width, height, colour, palette, alpha, rows = read_png(path)
    assert colour == 3
    entries = len(palette) // 3
    assert entries <= 256
    quad = b"".join(bytes((palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0)) for i in range(entries))
    quad += b"\0\0\0\0" * (256 - entries)
    transparent = [[i < len(alpha) and alpha[i] < 128 for i in row] for row in rows]
    pixels = b"".join(row + b"\0" * (-width % 4) for row in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    return width, height, 8, header + quad + pixels + mask_rows(width, transparent)


def rgba_image(path):
    width, height, colour, _, _, rows = read_png(path)
    assert colour == 6
    pixels = b""
    transparent = []
    for row in reversed(rows):
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
    for row in rows:
        transparent.append([row[x * 4 + 3] < 128 for x in range(width)])
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return width, height, 32, header + pixels + mask_rows(width, transparent)


def main():
    images = [palette_image(here / "kelvane-32.png"), rgba_image(here / "kelvane-16.png")]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for width, height, bits, body in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, bits, len(body), offset)
        offset += len(body)
        bodies += body
    (here / "kelvane.ico").write_bytes(directory + entries + bodies)


if __name__ == "__main__":
    main()
