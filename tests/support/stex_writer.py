#!/usr/bin/python3
"""Writes stream texture files (".stex") for tests, from the file layout
alone: a 20-byte little-endian header ("OVST", width, custom width, height,
custom height as 16-bit numbers, texture flags and data format as 32-bit
numbers), then raw pixels or a chain of PNG ("PNG " + file) or WebP
("WEBP" + data) pieces made with Pillow.

Pixels follow fixed patterns the C++ tests recompute:
  raw byte i of the body:   (i * 31 + 7) & 255
  piece pixel (x, y):       r = (x * 37 + y * 11) & 255, g = (x * 5 + y * 71) & 255,
                            b = (x + y) & 255, a = 255 when x + y is even, else 0

Usage:
  stex_writer.py OUT --size W H [--custom CW CH] [--flags F] [--magic TEXT]
                 [--extra-bits N]
                 (--raw FORMAT [--mipmaps] [--levels K] [--body-bytes N]
                  | --pieces png|webp SHAPE... )
                 [--piece-count N] [--piece-size-delta D] [--truncate N]
  stex_writer.py --batch LIST    (one argument line per file)
SHAPE is WxH:MODE with MODE one of RGBA, RGB, LA, L.
"""

import argparse
import io
import shlex
import struct
import sys

from PIL import Image

LOSSLESS = 1 << 20
LOSSY = 1 << 21
HAS_MIPMAPS = 1 << 23

# Bytes per pixel of the uncompressed Image formats, by number.
PIXEL_SIZE = {0: 1, 1: 2, 2: 1, 3: 2, 4: 3, 5: 4, 6: 2, 7: 2, 8: 4, 9: 8, 10: 12, 11: 16,
              12: 2, 13: 4, 14: 6, 15: 8, 16: 4}


def level_sizes(width, height, pixel_size):
    """Byte size of each level of a full mipmap chain, largest first."""
    sizes = []
    w, h = width, height
    while True:
        sizes.append(w * h * pixel_size)
        if w == 1 and h == 1:
            return sizes
        w, h = max(1, w // 2), max(1, h // 2)


def raw_body(width, height, fmt, mipmaps, levels, limit):
    # Formats outside the uncompressed table (and numbers past the table's
    # end, for files that lie) are written as if of 4 bytes per pixel.
    sizes = level_sizes(width, height, PIXEL_SIZE.get(fmt, 4))
    if not mipmaps:
        sizes = sizes[:1]
    elif levels is not None:
        sizes = sizes[:levels]
    count = sum(sizes) if limit is None else min(limit, sum(sizes))
    return bytes((i * 31 + 7) & 255 for i in range(count))


def piece_image(shape):
    size, mode = shape.split(":")
    w, h = (int(v) for v in size.split("x"))
    img = Image.new("RGBA", (w, h))
    img.putdata([((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x + y) & 255,
                  255 if (x + y) % 2 == 0 else 0) for y in range(h) for x in range(w)])
    return img.convert(mode)


def piece_bytes(codec, shape):
    out = io.BytesIO()
    img = piece_image(shape)
    if codec == "png":
        img.save(out, "PNG")
        return b"PNG " + out.getvalue()
    # exact: keep the colour under transparent pixels, which the pattern checks.
    img.save(out, "WEBP", lossless=True, exact=True)
    return b"WEBP" + out.getvalue()


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--size", nargs=2, type=int, required=True)
    p.add_argument("--custom", nargs=2, type=int, default=(0, 0))
    p.add_argument("--flags", type=int, default=7)
    p.add_argument("--magic", default="OVST")
    p.add_argument("--extra-bits", type=int, default=0)
    p.add_argument("--raw", type=int)
    p.add_argument("--mipmaps", action="store_true")
    p.add_argument("--levels", type=int)
    p.add_argument("--body-bytes", type=int)
    p.add_argument("--pieces", nargs="+")
    p.add_argument("--piece-count", type=int)
    p.add_argument("--piece-size-delta", type=int, default=0)
    p.add_argument("--truncate", type=int, default=0)
    a = p.parse_args(argv)

    width, height = a.size
    if a.raw is not None:
        data_format = (a.raw & 0xFFFFF) | (HAS_MIPMAPS if a.mipmaps else 0)
        body = raw_body(width, height, a.raw, a.mipmaps, a.levels, a.body_bytes)
    else:
        codec, shapes = a.pieces[0], a.pieces[1:]
        data_format = LOSSLESS if codec == "png" else LOSSY
        pieces = [piece_bytes(codec, s) for s in shapes]
        count = len(pieces) if a.piece_count is None else a.piece_count
        body = struct.pack("<I", count)
        for i, piece in enumerate(pieces):
            stated = len(piece) + (a.piece_size_delta if i == 0 else 0)
            body += struct.pack("<I", stated) + piece
    data_format |= a.extra_bits
    header = a.magic.encode("latin-1")[:4].ljust(4, b"\0")
    header += struct.pack("<HHHHII", width, a.custom[0], height, a.custom[1], a.flags, data_format)
    data = header + body
    if a.truncate:
        data = data[:-a.truncate]
    with open(a.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    # "--batch LIST" writes one file per line of LIST (the arguments above,
    # shell-quoted), so a test makes all its files with one interpreter.
    if sys.argv[1:2] == ["--batch"]:
        with open(sys.argv[2]) as jobs:
            for line in jobs:
                if line.strip():
                    main(shlex.split(line))
    else:
        main(sys.argv[1:])
