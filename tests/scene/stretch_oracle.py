#!/usr/bin/python3
"""Independent model of the root viewport's stretch, in single precision
where the engine computes in single precision.

Reads lines "mode aspect min_w min_h shrink video_w video_h" on stdin and
prints, per line: "size_w size_h rect_x rect_y rect_w rect_h override
ov_w ov_h stretch bars_l bars_t bars_r bars_b" (bars -1 when untouched).
"""
import math
import sys

import numpy as np

f32 = np.float32


def near(a, b):
    if a == b:
        return True
    tol = max(f32(0.00001), f32(0.00001) * abs(a))
    return abs(a - b) < tol


def half_away(x):
    return int(math.floor(x + 0.5)) if x >= 0 else -int(math.floor(-x + 0.5))


def model(mode, aspect, min_w, min_h, shrink, vw, vh):
    shrink = f32(shrink)
    video = (f32(vw), f32(vh))
    desired = (f32(int(min_w)), f32(int(min_h)))
    bars = (-1, -1, -1, -1)
    if mode == 0:
        size = (np.floor(video[0]), np.floor(video[1]))
        ov = (np.floor(video[0] / shrink), np.floor(video[1] / shrink))
        return size, (0, 0, video[0], video[1]), 1, ov, 1, bars
    base_aspect = f32(desired[0] / desired[1])
    win_aspect = f32(video[0] / video[1])
    if aspect == 0 or near(base_aspect, win_aspect):
        vp, screen = desired, video
    elif base_aspect < win_aspect:
        if aspect in (3, 4):
            vp, screen = (f32(desired[1] * win_aspect), desired[1]), video
        else:
            vp, screen = desired, (f32(video[1] * base_aspect), video[1])
    else:
        if aspect in (2, 4):
            vp, screen = (desired[0], f32(desired[0] / win_aspect)), video
        else:
            vp, screen = desired, (video[0], f32(video[0] / base_aspect))
    screen = (np.floor(screen[0]), np.floor(screen[1]))
    vp = (np.floor(vp[0]), np.floor(vp[1]))
    margin = (0, 0)
    if aspect != 4 and video[0] > screen[0]:
        m = half_away(float(f32(video[0] - screen[0])) * 0.5)
        margin = (m, 0)
    elif aspect != 4 and video[1] > screen[1]:
        m = half_away(float(f32(video[1] - screen[1])) * 0.5)
        margin = (0, m)
    bars = (margin[0], margin[1], margin[0], margin[1])
    if mode == 1:
        ov = (np.floor(f32(vp[0] / shrink)), np.floor(f32(vp[1] / shrink)))
        return screen, (margin[0], margin[1], screen[0], screen[1]), 1, ov, 1, bars
    size = (np.floor(f32(vp[0] / shrink)), np.floor(f32(vp[1] / shrink)))
    return size, (margin[0], margin[1], screen[0], screen[1]), 0, (0, 0), 0, bars


for line in sys.stdin:
    if not line.strip():
        continue
    mode, aspect, min_w, min_h, shrink, vw, vh = line.split()
    size, rect, override, ov, stretch, bars = model(int(mode), int(aspect), float(min_w), float(min_h),
                                                    float(shrink), float(vw), float(vh))
    values = [size[0], size[1], *rect, override, ov[0], ov[1], stretch, *bars]
    print(" ".join(repr(float(v)) if not isinstance(v, int) else str(v) for v in values))
