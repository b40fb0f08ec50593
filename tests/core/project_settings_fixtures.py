#!/usr/bin/env python3
"""Writes binary settings files ("ECFG", entry count, then key and value
records) with struct, straight from the layout, into the folder given as the
first argument: valid ones and damaged ones."""
import os
import struct
import sys


def u32(n):
    return struct.pack('<I', n)


def pad(n):
    return b'\0' * ((4 - n % 4) % 4)


def enc_int(n):
    return u32(2) + struct.pack('<i', n)


def enc_str(text):
    b = text.encode('utf-8')
    return u32(4) + u32(len(b)) + b + pad(len(b))


def entry(key, value):
    k = key.encode('utf-8')
    return u32(len(k)) + k + u32(len(value)) + value


def settings(*entries, count=None):
    return b'ECFG' + u32(len(entries) if count is None else count) + b''.join(entries)


NAME = entry('application/config/name', enc_str('Démo'))
COUNT = entry('game/count', enc_int(7))

files = {
    'valid.binary': settings(NAME, COUNT, entry('_custom_features', enc_str('x,y'))),
    'empty.binary': settings(),
    'wrong_magic.binary': b'ECFX' + u32(0),
    'short_magic.binary': b'ECF',
    'no_count.binary': b'ECFG',
    'count_beyond.binary': settings(NAME, count=5),
    'huge_count.binary': settings(NAME, count=0xFFFFFFFF),
    'huge_value.binary': settings(NAME, COUNT, count=3) + u32(3) + b'a/b' + u32(0xFFFFFFFF) + b'\0' * 8,
    'key_past_end.binary': settings(count=1) + u32(40) + b'short',
    'bad_value.binary': settings(NAME, entry('game/bad', u32(99) + u32(0)), COUNT),
    'short_value.binary': settings(entry('game/cut', u32(4) + u32(100) + b'abc'), COUNT),
    # After one good entry; the count says two.
    'huge_key.binary': settings(NAME, count=2) + u32(0xFFFFFFFF) + b'abcdefghijkl',
}

out = sys.argv[1]
for name, data in files.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
