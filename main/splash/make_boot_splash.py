#!/usr/bin/python3
"""Draws the program's built-in boot splash (800 by 600, RGBA): a ring and a
pointer on the splash background colour. Run by hand when the picture
changes; the PNG it writes is kept beside it and compiled into the program."""
import sys
from PIL import Image, ImageDraw

W, H = 800, 600
BG = (36, 36, 36, 255)  # the default splash background, 0.14 grey
ACCENT = (64, 170, 160, 255)
LIGHT = (220, 220, 214, 255)

scale = 4  # drawn large and reduced, for smooth edges
img = Image.new("RGBA", (W * scale, H * scale), BG)
d = ImageDraw.Draw(img)
cx, cy, r = W * scale // 2, H * scale // 2 - 20 * scale, 110 * scale
d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=ACCENT, width=26 * scale)
# A pointer arrow resting in the ring: the program plays point-and-click games.
a = 46 * scale
d.polygon([(cx - a // 2, cy - a), (cx - a // 2, cy + a), (cx - a // 2 + int(a * 0.55), cy + int(a * 0.45)),
           (cx + a, cy + int(a * 0.35))], fill=LIGHT)
# Three bars under the ring.
for i, w in enumerate((180, 120, 60)):
    y = cy + r + (60 + i * 26) * scale
    d.rounded_rectangle((cx - w * scale // 2, y, cx + w * scale // 2, y + 10 * scale), radius=5 * scale,
                        fill=ACCENT if i == 0 else LIGHT)
img = img.resize((W, H), Image.LANCZOS)
img.save(sys.argv[1] if len(sys.argv) > 1 else "boot_splash.png", optimize=True)
