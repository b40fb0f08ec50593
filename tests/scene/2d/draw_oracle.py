#!/usr/bin/env python3
# Independent model of the points canvas items send for arcs and rectangle
# outlines, in single precision as the engine computes them.
# Input lines: "arc cx cy radius start end count" or
#              "rect x y w h width". Output: one line of numbers per input.
import sys

import numpy as np

f32 = np.float32


def arc(cx, cy, radius, start, end, count):
    out = []
    delta = f32(end) - f32(start)
    divisor = f32(count) - f32(1.0) if count > 1 else f32(1.0)
    for i in range(count):
        theta = (f32(i) / divisor) * delta + f32(start)
        out += [f32(cx) + np.cos(theta) * f32(radius), f32(cy) + np.sin(theta) * f32(radius)]
    return out


def rect(x, y, w, h, width):
    x, y, w, h, width = map(f32, (x, y, w, h, width))
    o = width * f32(0.5) if width >= 2 else f32(0)
    return [x - o, y, x + w + o, y,
            x + w, y + o, x + w, y + h - o,
            x + w + o, y + h, x - o, y + h,
            x, y + h - o, x, y + o]


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    args = [float(v) for v in parts[1:]]
    if parts[0] == "arc":
        values = arc(*args[:5], int(args[5]))
    else:
        values = rect(*args)
    print(" ".join(repr(float(v)) for v in values))
