# The twin of arithmetic.ov: the same values computed by Python, printed the
# same way (integer division and remainder truncate toward zero there).
import math


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def tmod(a, b):
    return a - tdiv(a, b) * b


def num(v):
    if isinstance(v, float) and v == int(v):
        return str(int(v))
    return str(v)


a, b = 17, 5
print(a + b, a - b, a * b, tdiv(a, b), tmod(a, b))
print(num(a / 2.0))
print(tdiv(-a, b), tmod(-a, b))
print(2 + 3 * 4 - tdiv(6, 2))
print(1 << 10, 255 & 15, 8 | 3, 6 ^ 3, ~5)
print(num(float(7) / 2), int(7.9), int("42") + 1)
print(sum(i * i for i in range(1, 11)))
x = 1.5
x *= 4
x -= 1
print(num(x))
print(10 > 3 and 2 >= 2, 1 == 1.0, not (3 < 2))
