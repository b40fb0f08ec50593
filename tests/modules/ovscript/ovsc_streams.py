# Writes "OVSC" token streams from token lists described by hand, following
# the stream's published layout (little-endian header, masked identifiers,
# the binary value encoding of constants, line starts, 1- or 4-byte token
# words), and damaged variants of them. Prints one "name<TAB>hex" per line.
import struct

MASK = 0xB6
VERSION = 13

# Token kind codes.
IDENT, CONST, BTYPE, BFUNC = 1, 2, 4, 5
ASSIGN, IF, COMMA, COLON, POPEN, PCLOSE, BOPEN, BCLOSE, NEWLINE, EOF = 23, 38, 82, 86, 80, 81, 76, 77, 89, 96


class Path:
    def __init__(self, text):
        self.text = text


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def padded(b):
    return b + b"\0" * ((4 - len(b) % 4) % 4)


def identifier(name):
    raw = name.encode("utf-8") + b"\0"
    raw += b"\0" * ((4 - len(raw) % 4) % 4)
    return u32(len(raw)) + bytes(x ^ MASK for x in raw)


def string_record(text):
    b = text.encode("utf-8")
    return u32(len(b)) + padded(b)


def constant(v):
    if v is None:
        return u32(0)
    if isinstance(v, bool):
        return u32(1) + u32(int(v))
    if isinstance(v, int):
        if -(2**31) <= v < 2**31:
            return u32(2) + struct.pack("<i", v)
        return u32(2 | 1 << 16) + struct.pack("<q", v)
    if isinstance(v, float):
        if struct.unpack("<f", struct.pack("<f", v))[0] == v:
            return u32(3) + struct.pack("<f", v)
        return u32(3 | 1 << 16) + struct.pack("<d", v)
    if isinstance(v, str):
        return u32(4) + string_record(v)
    if isinstance(v, Path):
        names = [n for n in v.text.split("/") if n]
        return u32(15) + u32(len(names) | 0x80000000) + u32(0) + u32(0) + b"".join(string_record(n) for n in names)
    raise ValueError(v)


def word(kind, arg=0):
    w = kind | (arg << 8)
    if w < 256:
        return bytes([w])
    return u32(w | 0x80)


def stream(idents, consts, lines, tokens, version=VERSION, counts=None):
    c = counts or (len(idents), len(consts), len(lines), len(tokens))
    out = b"OVSC" + u32(version) + b"".join(u32(x) for x in c)
    out += b"".join(identifier(n) for n in idents)
    out += b"".join(constant(v) for v in consts)
    out += b"".join(u32(t) + u32(l) for t, l in lines)
    out += b"".join(word(*t) for t in tokens)
    return out


cases = {}
# ""
cases["empty"] = stream([], [], [(0, 1)], [(EOF,)])
# "a = 1\nb = a"
cases["assign"] = stream(
    ["a", "b"], [1], [(0, 1), (3, 2)],
    [(IDENT, 0), (ASSIGN,), (CONST, 0), (NEWLINE, 0), (IDENT, 1), (ASSIGN,), (IDENT, 0), (EOF,)])
# 'if x:\n    print("hi", 2.5, Vector2)\n'
cases["block"] = stream(
    ["x"], ["hi", 2.5], [(0, 1), (3, 2), (12, 3)],
    [(IF,), (IDENT, 0), (COLON,), (NEWLINE, 4), (BFUNC, 63), (POPEN,), (CONST, 0), (COMMA,), (CONST, 1), (COMMA,),
     (BTYPE, 5), (PCLOSE,), (NEWLINE, 0), (EOF,)])
# 'abcd = [5000000000, 0.1, @"a/b", "é", true, null, 1, 1.0, 1]'
values = [5000000000, 0.1, Path("a/b"), "é", True, None, 1, 1.0]
toks = [(IDENT, 0), (ASSIGN,), (BOPEN,)]
for i in range(len(values)):
    toks += [(CONST, i), (COMMA,)]
toks += [(CONST, 6), (BCLOSE,), (EOF,)]
cases["constants"] = stream(["abcd"], values, [(0, 1)], toks)

# Damaged streams, all built from "assign".
good = cases["assign"]
cases["bad_magic"] = b"OVSX" + good[4:]
cases["too_short"] = good[:23]
cases["too_recent"] = stream(["a"], [], [(0, 1)], [(EOF,)], version=14)
cases["older_version"] = stream(["a"], [], [(0, 1)], [(IDENT, 0), (EOF,)], version=12)
cases["cut_in_tokens"] = good[:-2]
cases["cut_in_long_token"] = stream(["a"], [], [(0, 1)], [(NEWLINE, 4)])[:-1]
cases["cut_in_lines"] = good[:24 + 8 + 8 + 8 + 4]
cases["lying_identifier_count"] = stream([], [], [], [], counts=(0x7FFFFFFF, 0, 0, 0))
cases["lying_constant_count"] = stream([], [], [], [], counts=(0, 0x7FFFFFFF, 0, 0))
cases["wrapping_line_count"] = stream([], [], [], [(EOF,)], counts=(0, 0, 0x20000000, 1))
cases["lying_token_count"] = stream([], [], [(0, 1)], [(EOF,)], counts=(0, 0, 1, 0x7FFFFFFF))
cases["negative_counts"] = stream([], [], [], [], counts=(-1, -5, -7, -9))
cases["huge_identifier_length"] = b"OVSC" + u32(13) + u32(1) + u32(0) + u32(0) + u32(0) + u32(0xFFFFFFFC) + b"\0" * 8
cases["zero_identifier_length"] = b"OVSC" + u32(13) + u32(1) + u32(0) + u32(0) + u32(0) + u32(0) + b"\0" * 8
cases["short_identifier_length"] = b"OVSC" + u32(13) + u32(1) + u32(0) + u32(0) + u32(0) + b"\0" * 2
cases["bad_constant"] = b"OVSC" + u32(13) + u32(0) + u32(1) + u32(0) + u32(0) + u32(200) + b"\0" * 4
# Line entries given out of order with a repeated index: the later one wins.
cases["unordered_lines"] = stream(["a"], [], [(9, 4), (0, 1), (3, 7), (3, 2)], [(IDENT, 0)] * 10 + [(EOF,)])
# A stream that names an identifier and a constant it does not hold.
cases["dangling_references"] = stream([], [], [(0, 1)], [(IDENT, 3), (CONST, 2), (EOF,)])
# Tokens that stop without the end token.
cases["no_end_token"] = stream(["a"], [], [(0, 1)], [(IDENT, 0), (NEWLINE, 0)])
# Kinds, types and functions that do not exist.
cases["unknown_kinds"] = stream([], [], [(0, 1), (4, 2), (8, 3)],
                                [(BTYPE, 200), (POPEN,), (PCLOSE,), (NEWLINE, 0), (BFUNC, 500), (POPEN,), (PCLOSE,),
                                 (NEWLINE, 0), (120,), (EOF,)])

for name, data in cases.items():
    print("%s\t%s" % (name, data.hex()))
