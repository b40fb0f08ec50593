#!/usr/bin/env python3
"""Draws, with cairo, the expected top-left 64 x 48 pixels of the scene
tests that show canvas items in the root viewport of a real window.
Usage: canvas_goldens.py OUTPUT_FOLDER. Rectangles lie on whole pixels and
are filled without antialiasing, in the order the scene stacks them."""
import os
import sys

import cairo

W, H = 64, 48


def rgb(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def picture(name, background, rects):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, W, H)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_NONE)
    ctx.set_source_rgb(*background)
    ctx.paint()
    for (x, y, w, h, colour) in rects:
        ctx.set_source_rgb(*colour)
        ctx.rectangle(x, y, w, h)
        ctx.fill()
    surface.write_to_png(os.path.join(sys.argv[1], name))


os.makedirs(sys.argv[1], exist_ok=True)
GREY = rgb(51, 51, 51)
RED, GREEN, BLUE = rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)
WHITE, YELLOW = rgb(255, 255, 255), rgb(255, 255, 0)

# Layer -1 under the world canvas; in it a child drawn behind its parent,
# the parent, and a top-level child placed by its own transform; layer 1
# (offset 10 to the right) over everything.
picture("layers.png", GREY, [
    (0, 30, 64, 18, YELLOW),
    (10, 4, 20, 12, GREEN),
    (4, 4, 20, 12, RED),
    (40, 24, 10, 10, WHITE),
    (40, 2, 8, 30, BLUE),
])
