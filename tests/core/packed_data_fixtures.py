#!/usr/bin/env python3
"""Writes packed data buffers with struct, straight from the record layout
and independently of the engine's packer: good ones (which packing the same
tree must reproduce byte for byte) and damaged ones for the readers' bounds
checks. Prints one buffer a line: <name> <hex>."""
import struct

ARRAY = 0xFFFFFFFE
DICT = 0xFFFFFFFF


def u32(n):
    return struct.pack('<I', n & 0xFFFFFFFF)


def v_nil():
    return u32(0)


def v_bool(b):
    return u32(1) + u32(1 if b else 0)


def v_int(n):
    if -2**31 <= n < 2**31:
        return u32(2) + struct.pack('<i', n)
    return u32(2 | 1 << 16) + struct.pack('<q', n)


def v_float(x):
    if struct.unpack('<f', struct.pack('<f', x))[0] == x:
        return u32(3) + struct.pack('<f', x)
    return u32(3 | 1 << 16) + struct.pack('<d', x)


def v_str(s):
    b = s.encode('utf-8')
    return u32(4) + u32(len(b)) + b + b'\0' * ((4 - len(b) % 4) % 4)


def str_hash(s):
    h = 5381
    for c in s:
        h = (h * 33 + ord(c)) & 0xFFFFFFFF
    return h


class Packer:
    """Lays records out as the format asks: header and slot table first,
    then the children depth-first; strings once per buffer."""

    def __init__(self):
        self.out = bytearray()
        self.strings = {}

    def value(self, record, text=None):
        if text is not None and text in self.strings:
            return self.strings[text]
        at = len(self.out)
        self.out += record
        if text is not None:
            self.strings[text] = at
        return at

    def put(self, at, word):
        self.out[at:at + 4] = u32(word)

    def array(self, children):
        at = len(self.out)
        self.out += u32(ARRAY) + u32(len(children)) + b'\0' * (4 * len(children))
        for i, child in enumerate(children):
            self.put(at + 8 + 4 * i, child(self))
        return at

    def dictionary(self, entries):
        """entries: (hash, key writer, value writer), already in hash order."""
        at = len(self.out)
        self.out += u32(DICT) + u32(len(entries)) + b'\0' * (12 * len(entries))
        for i, (h, key, value) in enumerate(entries):
            self.put(at + 8 + 12 * i, h)
            self.put(at + 12 + 12 * i, key(self))
            self.put(at + 16 + 12 * i, value(self))
        return at


def S(text):
    return lambda p: p.value(v_str(text), text)


def V(record):
    return lambda p: p.value(record)


def A(*children):
    return lambda p: p.array(list(children))


def D(*entries):
    return lambda p: p.dictionary(list(entries))


def build(root):
    p = Packer()
    root(p)
    return bytes(p.out)


def good():
    return {
        'empty_array': build(A()),
        'empty_dictionary': build(D()),
        'array_and_dictionary': build(A(A(), D())),
        'shared_string': build(A(S('a'), A(S('a')))),
        'ten_twenty': build(A(V(v_int(10)), V(v_int(20)))),
        # {"b": 1, "a": [1, 2], 7: "b"} in ascending hash order.
        'dictionary': build(D(*sorted([
            (str_hash('b'), S('b'), V(v_int(1))),
            (str_hash('a'), S('a'), A(V(v_int(1)), V(v_int(2)))),
            (7, V(v_int(7)), S('b')),
        ], key=lambda e: e[0]))),
        'int_key': build(D((1, V(v_int(1)), S('x')))),
        'plain_five': build(V(v_int(5))),
        'mixed': build(A(V(v_float(1.5)), V(v_float(0.1)), V(v_bool(True)), V(v_nil()), S('hé'),
                         V(v_int(3000000000)), V(v_int(-1)))),
    }


def damaged():
    nil_slot = u32(ARRAY) + u32(1) + u32(12) + v_nil()
    return {
        # The count claims more slots than the buffer holds.
        'array_count_past_end': u32(ARRAY) + u32(1000) + u32(12) + v_int(1),
        'array_count_huge': u32(ARRAY) + u32(0xFFFFFFFF) + u32(12),
        'header_only': u32(ARRAY),
        # A slot pointing past the end, and one that wraps a 32-bit sum.
        'slot_past_end': u32(ARRAY) + u32(1) + u32(0x1000),
        'slot_wraps': u32(ARRAY) + u32(1) + u32(0xFFFFFFFE),
        'dictionary_entries_past_end': u32(DICT) + u32(3) + u32(1) + u32(20) + u32(28) + v_int(1) + v_int(2),
        'dictionary_key_past_end': u32(DICT) + u32(1) + u32(1) + u32(0x7FFFFFF0) + u32(20) + v_int(2),
        # A string record whose length runs past the end.
        'value_does_not_decode': u32(ARRAY) + u32(1) + u32(12) + u32(4) + u32(0x10000) + b'ab',
        'dictionary_key_does_not_decode': u32(DICT) + u32(1) + u32(1) + u32(20) + u32(20) + u32(77),
        'nested_count_past_end': u32(ARRAY) + u32(1) + u32(12) + u32(DICT) + u32(50),
        'nil_slot': nil_slot,
    }


def main():
    for name, data in list(good().items()) + list(damaged().items()):
        print(name, data.hex())


if __name__ == '__main__':
    main()
