#!/usr/bin/env python3
"""Reference values for the numeric built-ins, computed independently.

`floats` prints one line per case: the built-in's name, its arguments and
the expected result, floats as exact hex (float.hex), ints in decimal,
bools as true/false. The 32-bit tests round through struct, as a 32-bit
float would. `pcg SEED COUNT` prints COUNT draws of a PCG32 generator
seeded with SEED on the engine's default stream, then the rand_seed pairs
for SEED. `json FILE...` reads each file as JSON and prints it back on one line,
compact with sorted keys, numbers as floats (as the engine reads every
number).
"""
import json
import math
import struct
import sys

TAU = 6.283185307179586
PI = 3.141592653589793
MASK64 = (1 << 64) - 1
DEFAULT_STREAM = 1442695040888963407
MULTIPLIER = 6364136223846793005


def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:  # beyond the largest 32-bit float
        return math.copysign(float('inf'), x)


def div(a, b):
    """IEEE division: a zero divisor gives an infinity or NaN, not an exception."""
    if b == 0:
        if a == 0 or math.isnan(a):
            return float('nan')
        return math.copysign(float('inf'), a) * math.copysign(1.0, b)
    return a / b


def pyfloor(x):
    if not math.isfinite(x):
        return x
    return math.copysign(float(math.floor(x)), x) if math.floor(x) == 0 else float(math.floor(x))


def fmt(v):
    if isinstance(v, bool):
        return 'true' if v else 'false'
    if isinstance(v, int):
        return str(v)
    return float.hex(v) if math.isfinite(v) else repr(v)


def safe(fn, *a):
    try:
        return fn(*a)
    except (ValueError, ZeroDivisionError):
        return float('nan')
    except OverflowError:
        return float('inf')


def is_equal_approx(a, b):
    a, b = f32(a), f32(b)
    if a == b:
        return True
    tol = f32(abs(a) * f32(0.00001))
    if tol < f32(0.00001):
        tol = f32(0.00001)
    return f32(abs(f32(a - b))) < tol


def close(v, t):
    return v == t or abs(v - t) < max(0.00001, abs(v) * 0.00001)


def smoothstep(a, b, x):
    if close(a, b):
        return a
    s = div(x - a, b - a)
    if s < 0:
        return 0.0
    if s > 1:
        return 1.0
    return s * s * (3.0 - 2.0 * s)


def move_toward(a, b, d):
    diff = b - a
    if d >= abs(diff):
        return b
    return a - d if diff < 0 else a + d


def fposmod(a, b):
    v = math.fmod(a, b) if b != 0 else float('nan')
    if (v < 0 and b > 0) or (v > 0 and b < 0):
        v += b
    return v + 0.0


def wrapf(v, lo, hi):
    r = hi - lo
    if abs(r) < 0.00001:
        out = lo
    else:
        out = v - r * pyfloor(div(v - lo, r))
    return lo if close(out, hi) else out


def lerp_angle(a, b, w):
    d = math.fmod(b - a, TAU)
    return a + (math.fmod(2.0 * d, TAU) - d) * w


def trunc_rem(a, b):
    q = abs(a) // abs(b)
    r = abs(a) - q * abs(b)
    return -r if a < 0 else r


def posmod(a, b):
    v = trunc_rem(a, b)
    if (v < 0 and b > 0) or (v > 0 and b < 0):
        v += b
    return v


def wrapi(v, lo, hi):
    r = hi - lo
    if r == 0:
        return lo
    return lo + trunc_rem(trunc_rem(v - lo, r) + r, r)


ONE = [0.0, -0.0, 0.5, -0.75, 1.0, 1.5, 2.0, -3.25, 10.0, 1e-300, 1e300, 123456.789, float('inf'), float('nan')]
PAIRS = [(0.5, 1.5), (-7.5, 2.0), (7.5, -2.0), (-0.0, 1.0), (3.0, 0.0), (1e10, 3.0), (-1.5, 1.0), (2.0, 0.5),
         (1.0, 1.000001), (0.0, 0.00002), (100000.0, 100000.9), (float('inf'), 1.0)]
TRIPLES = [(0.0, 10.0, 0.25), (2.0, 2.0, 5.0), (5.0, -1.0, 0.5), (-3.0, 7.0, 11.0), (0.0, 6.0, 3.0),
           (1.0, 4.0, -2.0), (3.0, 0.0, 3.0), (-0.5, 0.0, 1.0)]


def floats():
    lib1 = {'sin': math.sin, 'cos': math.cos, 'tan': math.tan, 'sinh': math.sinh, 'cosh': math.cosh,
            'tanh': math.tanh, 'asin': math.asin, 'acos': math.acos, 'atan': math.atan, 'sqrt': math.sqrt,
            'floor': math.floor, 'ceil': math.ceil, 'log': math.log, 'exp': math.exp,
            'deg2rad': lambda x: x * PI / 180.0, 'rad2deg': lambda x: x * 180.0 / PI,
            'linear2db': lambda x: math.log(x) * 8.685889638065037,
            'db2linear': lambda x: math.exp(x * 0.11512925464970228)}
    for name, fn in lib1.items():
        for x in ONE:
            if name in ('floor', 'ceil') and not math.isfinite(x):
                continue  # Python's floor gives ints and refuses these
            v = safe(fn, x)
            if name in ('floor', 'ceil'):
                v = math.copysign(float(v), x)
            if name == 'log' and x == 0.0:
                v = float('-inf')
            if name == 'linear2db' and x == 0.0:
                v = float('-inf')
            print(name, fmt(x), fmt(float(v)))
    lib2 = {'atan2': math.atan2, 'fmod': math.fmod, 'pow': math.pow, 'fposmod': fposmod,
            'is_equal_approx': is_equal_approx}
    for name, fn in lib2.items():
        for a, b in PAIRS:
            print(name, fmt(a), fmt(b), fmt(safe(fn, a, b)))
    for x in ONE:
        print('is_zero_approx', fmt(x), fmt(f32(abs(f32(x))) < f32(0.00001)))
    lib3 = {'lerp_angle': lerp_angle, 'smoothstep': smoothstep, 'move_toward': move_toward, 'wrapf': wrapf,
            'inverse_lerp': lambda a, b, v: div(v - a, b - a)}
    for name, fn in lib3.items():
        for a, b, c in TRIPLES:
            print(name, fmt(a), fmt(b), fmt(c), fmt(safe(fn, a, b, c)))
    for row in [(5.0, 0.0, 10.0, -1.0, 1.0), (2.0, 1.0, 3.0, 10.0, 20.0), (-4.0, 0.0, 8.0, 0.0, 100.0)]:
        v, i0, i1, o0, o1 = row
        print('range_lerp', *map(fmt, row), fmt(div(v - i0, i1 - i0) * (o1 - o0) + o0))
    ints = [(-7, 3), (7, -3), (9, 3), (-9, -4), (5, 1), (1 << 62, 7)]
    for a, b in ints:
        print('posmod', a, b, posmod(a, b))
    for v, lo, hi in [(-1, 0, 3), (5, 2, 2), (10, -3, 4), (-10, -3, 4), (7, 5, 1), (1 << 40, 0, 1000)]:
        print('wrapi', v, lo, hi, wrapi(v, lo, hi))


def pcg(seed, count):
    state = [0, ((DEFAULT_STREAM << 1) | 1) & MASK64]

    def draw():
        old = state[0]
        state[0] = (old * MULTIPLIER + state[1]) & MASK64
        xs = (((old >> 18) ^ old) >> 27) & 0xffffffff
        rot = old >> 59
        return ((xs >> rot) | (xs << ((-rot) & 31))) & 0xffffffff

    def srandom(s):
        state[0] = 0
        draw()
        state[0] = (state[0] + s) & MASK64
        draw()

    srandom(seed)
    print(' '.join(str(draw()) for _ in range(count)))
    # rand_seed: seed a private generator, draw once, give back the state before the draw.
    s = seed
    pairs = []
    for _ in range(3):
        srandom(s)
        before = state[0]
        value = draw()
        signed = value - (1 << 32) if value >= (1 << 31) else value
        s = before
        pairs.append('%d,%d' % (signed, before - (1 << 64) if before >= (1 << 63) else before))
    print(' '.join(pairs))


def canon(v):
    if isinstance(v, bool) or v is None:
        return v
    if isinstance(v, (int, float)):
        return float(v)
    if isinstance(v, list):
        return [canon(x) for x in v]
    if isinstance(v, dict):
        return {k: canon(x) for k, x in v.items()}
    return v


if __name__ == '__main__':
    if sys.argv[1] == 'floats':
        floats()
    elif sys.argv[1] == 'pcg':
        pcg(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == 'json':
        for name in sys.argv[2:]:
            with open(name, encoding='utf-8') as f:
                print(json.dumps(canon(json.load(f)), sort_keys=True, separators=(',', ':'), ensure_ascii=True))
