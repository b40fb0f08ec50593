"""PNG files of every colour type, made by Pillow (and, for the interlaced
one, by a small Adam7 writer, since Pillow writes no interlaced files), each
with the bytes the engine should decode it to: <name>.png and <name>.bin."""
import struct
import sys
import zlib

from PIL import Image

out = sys.argv[1]


def save(name, image, expected, **params):
    image.save(f"{out}/{name}.png", **params)
    with open(f"{out}/{name}.bin", "wb") as f:
        f.write(bytes(expected))


W, H = 5, 3
rgba = [((x * 50) % 256, (y * 90) % 256, (x * y * 30) % 256, (x * 60 + y) % 256) for y in range(H) for x in range(W)]

im = Image.new("RGBA", (W, H))
im.putdata(rgba)
save("rgba", im, [c for p in rgba for c in p])

im = Image.new("RGB", (W, H))
im.putdata([p[:3] for p in rgba])
save("rgb", im, [c for p in rgba for c in p[:3]])

grey = [(x * 40 + y * 7) % 256 for y in range(H) for x in range(W)]
im = Image.new("L", (W, H))
im.putdata(grey)
save("grey", im, grey)
# Grey with a transparent value: grey and alpha.
save("grey_trns", im, [c for g in grey for c in (g, 0 if g == grey[3] else 255)], transparency=grey[3])

# 16-bit grey whose samples are exact multiples of 257 read as 8-bit exactly.
im = Image.new("I;16", (W, H))
im.putdata([g * 257 for g in grey])
save("grey16", im, grey)

palette = [10, 20, 30, 200, 100, 50, 0, 255, 0, 90, 90, 90]
idx = [(x + y) % 4 for y in range(H) for x in range(W)]
im = Image.new("P", (W, H))
im.putpalette(palette + [0] * (768 - len(palette)))
im.putdata(idx)
save("palette", im, [c for i in idx for c in palette[i * 3:i * 3 + 3]], bits=2)
alphas = [255, 128, 0, 255]
save("palette_trns", im, [c for i in idx for c in palette[i * 3:i * 3 + 3] + [alphas[i]]],
     transparency=bytes(alphas), bits=2)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def adam7_rgb(width, height, pixels):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = [pixels[y * width + x] for x in range(x0, width, dx)]
            if row:
                raw += b"\0" + bytes(c for p in row for c in p)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 1)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


IW, IH = 11, 9
ipx = [((x * 23) % 256, (y * 29) % 256, (x * y) % 256) for y in range(IH) for x in range(IW)]
with open(f"{out}/interlaced.png", "wb") as f:
    f.write(adam7_rgb(IW, IH, ipx))
with open(f"{out}/interlaced.bin", "wb") as f:
    f.write(bytes(c for p in ipx for c in p))

# Wider than an image may be.
Image.new("L", (16385, 1)).save(f"{out}/too_wide.png")
