# Numeric literals in every notation the language shares with Python (decimal,
# hexadecimal, binary, digit separators, fractions, exponents), each with the
# value Python reads from it: one "literal<TAB>int:N" or "float:R" per line.
import random

rng = random.Random(1234)


def separated(digits):
    # Single separators between digits, as both languages allow.
    out = digits[0]
    for d in digits[1:]:
        if rng.random() < 0.2:
            out += "_"
        out += d
    return out


rows = []
for _ in range(60):
    n = rng.choice([0, 1, 7, 10, 255, 2**31 - 1, 2**31, 2**32 + 5, 2**53 + 1, 2**63 - 1, rng.randrange(2**62)])
    dec = separated(str(n))
    rows.append((dec, "int:%d" % int(dec, 0)))
    hx = "0x" + ("_" if rng.random() < 0.2 else "") + separated(rng.choice(["%x", "%X"]) % n)
    rows.append((hx, "int:%d" % int(hx, 0)))
    bn = "0b" + separated(format(n, "b"))
    rows.append((bn, "int:%d" % int(bn, 0)))

for _ in range(60):
    whole = str(rng.randrange(1, 10**rng.randrange(1, 12)))
    frac = str(rng.randrange(0, 10**rng.randrange(1, 17)))
    forms = [
        whole + "." + frac,
        "." + frac,
        whole + "e" + str(rng.randrange(0, 300)),
        whole + "." + frac + "e-" + str(rng.randrange(0, 300)),
        whole + "e+" + str(rng.randrange(0, 30)),
        separated(whole) + "." + separated(frac),
    ]
    for f in forms:
        rows.append((f, "float:%r" % float(f)))

for literal, value in rows:
    print("%s\t%s" % (literal, value))
