#!/usr/bin/python3
"""Makes a sprite sheet for the sprite tests with Pillow and writes what
Pillow reads back of its alpha channel: OUT.png, and OUT.txt with one line
per row of alpha values. Every pixel's alpha comes from a fixed
pseudo-random sequence, with values around the 0.1 threshold (25 and 26)
placed often."""

import random
import sys

from PIL import Image

out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20261218)
choices = [0, 25, 26, 128, 255]
img = Image.new("RGBA", (width, height))
img.putdata([(x * 9 & 255, y * 13 & 255, 77, rng.choice(choices)) for y in range(height) for x in range(width)])
img.save(out + ".png")
alpha = Image.open(out + ".png").getchannel("A")
with open(out + ".txt", "w") as f:
    for y in range(height):
        f.write(" ".join(str(alpha.getpixel((x, y))) for x in range(width)) + "\n")
