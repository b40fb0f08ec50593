#!/usr/bin/env python3
"""Draws the expected pictures of the 2D renderer's pixel tests with Pillow,
from the same geometry the tests hand the renderer. Usage:
canvas_goldens.py OUTPUT_FOLDER. Each picture is 64 x 48 pixels; a pixel
belongs to a shape when its centre lies inside it."""
import math
import os
import sys

from PIL import Image

W, H = 64, 48
BACKGROUND = (51, 51, 51, 255)


def canvas():
    return Image.new("RGBA", (W, H), BACKGROUND)


def fill_rect(img, x, y, w, h, colour):
    for py in range(max(0, y), min(H, y + h)):
        for px in range(max(0, x), min(W, x + w)):
            img.putpixel((px, py), colour)


def blend(dst, src, alpha):
    return tuple(int(round(s * alpha + d * (1 - alpha))) for s, d in zip(src[:3], dst[:3])) + (255,)


RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)
QUADRANTS = [[RED, GREEN], [BLUE, WHITE]]  # [row][column] of the 4 x 4 test texture, 2 x 2 texels each


def texel(u, v):
    """The test texture at normalised coordinates (nearest filtering)."""
    tx = min(3, max(0, int(math.floor(u * 4))))
    ty = min(3, max(0, int(math.floor(v * 4))))
    return QUADRANTS[ty // 2][tx // 2]


def rects():
    img = canvas()
    fill_rect(img, 4, 4, 20, 12, RED)
    fill_rect(img, 34, 10, 16, 10, GREEN)  # given with negative width and height
    for py in range(24, 40):
        for px in range(8, 32):
            img.putpixel((px, py), blend(BACKGROUND, WHITE, 0.5))
    fill_rect(img, 40, 30, 10, 10, BLUE)  # placed by the item's transform
    return img


def textured_rect(img, x, y, size, mapping):
    for py in range(size):
        for px in range(size):
            u, v = mapping((px + 0.5) / size, (py + 0.5) / size)
            img.putpixel((x + px, y + py), texel(u, v))


def textured():
    img = canvas()
    textured_rect(img, 4, 4, 16, lambda u, v: (u, v))
    textured_rect(img, 24, 4, 16, lambda u, v: (1 - u, v))  # flipped horizontally
    textured_rect(img, 4, 26, 16, lambda u, v: (v, u))  # transposed
    textured_rect(img, 24, 26, 16, lambda u, v: (u, 1 - v))  # flipped vertically
    fill_rect(img, 44, 4, 8, 8, GREEN)  # region: the top-right quadrant only
    return img


# The nine-patch texture: 6 x 6, a 2-texel red border, a green and blue
# checker of 2 x 2 texels in the centre.
def np_texel(tx, ty):
    if tx < 2 or tx > 3 or ty < 2 or ty > 3:
        return RED
    return GREEN if (tx + ty) % 2 == 0 else BLUE


def np_axis(p, size, mode):
    """Texel index along one axis of a 6-texel source with 2-texel margins
    drawn over `size` pixels; None in the centre band."""
    c = p + 0.5
    if c < 2:
        return int(c), False
    if c >= size - 2:
        return int(6 - (size - c)), False
    if mode == 0:
        return int(2 + (c - 2) / (size - 4) * 2), True
    return int(2 + math.fmod(c - 2, 2)), True


def ninepatch(img, x, y, w, h, mode_x, mode_y, centre):
    for py in range(h):
        for px in range(w):
            tx, cx = np_axis(px, w, mode_x)
            ty, cy = np_axis(py, h, mode_y)
            if not centre and cx and cy:
                continue
            img.putpixel((x + px, y + py), np_texel(tx, ty))


def ninepatches():
    img = canvas()
    ninepatch(img, 2, 2, 30, 20, 0, 0, True)
    ninepatch(img, 34, 2, 28, 20, 1, 1, True)
    ninepatch(img, 2, 26, 30, 20, 0, 1, False)
    return img


def inside_polygon(px, py, points):
    inside = False
    n = len(points)
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            if px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def fill_polygon(img, points, colour):
    for py in range(H):
        for px in range(W):
            if inside_polygon(px + 0.5, py + 0.5, points):
                img.putpixel((px, py), colour)


def shapes():
    img = canvas()
    fill_polygon(img, [(4, 4), (28, 4), (4, 28)], (255, 255, 0, 255))
    rim = [(44 + math.sin(i * 2 * math.pi / 32) * 10, 16 + math.cos(i * 2 * math.pi / 32) * 10) for i in range(32)]
    fill_polygon(img, rim, (255, 0, 255, 255))
    fill_rect(img, 2, 40, 58, 1, WHITE)  # a one-pixel line along y = 40.5
    fill_rect(img, 34, 28, 26, 4, (0, 255, 255, 255))  # a line 4 wide along y = 30
    fill_polygon(img, [(36, 34), (62, 34), (62, 46)], GREEN)  # a three-point primitive
    return img


def clipped():
    img = canvas()
    fill_rect(img, 10, 10, 20, 20, RED)  # a full-size rect seen through the clip
    fill_rect(img, 45, 30, 10, 10, GREEN)  # drawn with the clip ignored, moved by a transform command
    return img


PICTURES = {"rects": rects, "textured": textured, "ninepatch": ninepatches, "shapes": shapes, "clip": clipped}

if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(os.path.join(out, name + ".png"))
