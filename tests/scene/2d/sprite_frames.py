#!/usr/bin/python3
"""Golden pictures of the sprite window test, drawn with Pillow from the
same geometry: a black 96 x 64 corner of the window with a 64 x 48 sprite
at (16, 8) whose left half has the frame's first colour and its right half
the second. Writes OUT/frame0.png and OUT/frame1.png."""

import os
import sys

from PIL import Image, ImageDraw

FRAMES = [((255, 0, 0), (0, 0, 255)), ((0, 255, 0), (255, 255, 0))]

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for n, (left, right) in enumerate(FRAMES):
    img = Image.new("RGBA", (96, 64), (0, 0, 0, 255))
    d = ImageDraw.Draw(img)
    d.rectangle([16, 8, 16 + 32 - 1, 8 + 48 - 1], fill=left + (255,))
    d.rectangle([16 + 32, 8, 16 + 64 - 1, 8 + 48 - 1], fill=right + (255,))
    img.save(os.path.join(out, "frame%d.png" % n))
