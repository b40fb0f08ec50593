# Constant integer and float expressions with the value Python computes for
# them under the language's rules: 64-bit integers that wrap, division and
# remainder truncating toward zero, shifts within 0..62 of non-negative
# values. One "expression<TAB>int:N" or "float:R" or "bool:B" per line.
import random

rng = random.Random(99)
M = 1 << 64


def wrap(v):
    v %= M
    return v - M if v >= 1 << 63 else v


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def tmod(a, b):
    return a - tdiv(a, b) * b


def int_leaf():
    return rng.choice([0, 1, 2, 3, 7, 100, 12345, 2**31 - 1, 2**31, 2**40 + 3, 2**62, 2**63 - 1,
                       rng.randrange(-2**63, 2**63)])


def int_expr(depth):
    if depth == 0 or rng.random() < 0.3:
        v = int_leaf()
        return ("(%d)" % v if v < 0 else "%d" % v), v
    op = rng.choice(["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "neg", "~"])
    if op in ("neg", "~"):
        t, v = int_expr(depth - 1)
        return ("(-%s)" % t, wrap(-v)) if op == "neg" else ("(~%s)" % t, wrap(~v))
    lt, lv = int_expr(depth - 1)
    rt, rv = int_expr(depth - 1)
    if op in ("/", "%"):
        if rv == 0 or (lv == -(2**63) and rv == -1):
            return lt, lv
        return "(%s %s %s)" % (lt, op, rt), (tdiv(lv, rv) if op == "/" else tmod(lv, rv))
    if op in ("<<", ">>"):
        if lv < 0:
            return lt, lv
        s = rng.randrange(0, 63)
        return "(%s %s %d)" % (lt, op, s), (wrap(lv << s) if op == "<<" else lv >> s)
    value = {"+": lv + rv, "-": lv - rv, "*": lv * rv, "&": lv & rv, "|": lv | rv, "^": lv ^ rv}[op]
    return "(%s %s %s)" % (lt, op, rt), wrap(value)


def float_leaf():
    return rng.choice([0.5, 1.25, 3.0, 1e-3, 2.5e10, 7.0, 0.1, 123.456])


def float_expr(depth):
    if depth == 0 or rng.random() < 0.3:
        v = float_leaf()
        return repr(v), v
    op = rng.choice(["+", "-", "*", "/"])
    lt, lv = float_expr(depth - 1)
    rt, rv = float_expr(depth - 1)
    value = {"+": lv + rv, "-": lv - rv, "*": lv * rv, "/": lv / rv}[op]
    return "(%s %s %s)" % (lt, op, rt), value


for _ in range(150):
    t, v = int_expr(4)
    print("%s\tint:%d" % (t, v))
for _ in range(100):
    t, v = float_expr(4)
    print("%s\tfloat:%r" % (t, v))
for _ in range(40):
    lt, lv = int_expr(2)
    rt, rv = int_expr(2)
    op = rng.choice(["<", "<=", ">", ">=", "==", "!="])
    value = {"<": lv < rv, "<=": lv <= rv, ">": lv > rv, ">=": lv >= rv, "==": lv == rv, "!=": lv != rv}[op]
    print("(%s %s %s)\tbool:%s" % (lt, op, rt, "true" if value else "false"))
