#!/usr/bin/python3
"""Decomposes 2D matrices as single-precision code would: position is the
origin, rotation is float32 arctan2 of the x axis, scale is float32 hypot
of each axis with the y scale negated when the determinant is negative.
Reads lines "xx xy yx yy ox oy", writes "px py rot sx sy"."""

import sys

import numpy as np

for line in sys.stdin:
    if not line.strip():
        continue
    xx, xy, yx, yy, ox, oy = (np.float32(v) for v in line.split())
    det = xx * yy - xy * yx
    sign = np.float32(-1.0) if det < 0 else np.float32(1.0)
    rot = np.arctan2(xy, xx, dtype=np.float32)
    sx = np.hypot(xx, xy, dtype=np.float32)
    sy = sign * np.hypot(yx, yy, dtype=np.float32)
    print(" ".join(repr(float(v)) for v in (ox, oy, rot, sx, sy)))
