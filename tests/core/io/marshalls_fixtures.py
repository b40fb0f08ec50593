#!/usr/bin/env python3
"""Builds encoded values byte by byte with struct, straight from the layout
of the binary value encoding, and prints one "name hex" line per case."""
import struct

WIDE = 1 << 16


def head(code, flags=0):
    return struct.pack('<I', code | flags)


def pad(n):
    return b'\0' * ((4 - n % 4) % 4)


def srec(text):
    b = text.encode('utf-8')
    return struct.pack('<I', len(b)) + b + pad(len(b))


def floats(*values):
    return struct.pack('<%df' % len(values), *values)


cases = {
    'nil': head(0),
    'true': head(1) + struct.pack('<I', 1),
    'false': head(1) + struct.pack('<I', 0),
    'int_max32': head(2) + struct.pack('<i', 2147483647),
    'int_min32': head(2) + struct.pack('<i', -2147483648),
    'int_above32': head(2, WIDE) + struct.pack('<q', 2147483648),
    'int_below32': head(2, WIDE) + struct.pack('<q', -2147483649),
    'float_half': head(3) + floats(0.5),
    'float_tenth': head(3, WIDE) + struct.pack('<d', 0.1),
    'float_inf': head(3) + floats(float('inf')),
    'string_abc': head(4) + srec('abc'),
    'string_empty': head(4) + srec(''),
    'string_utf8': head(4) + srec('h\u00e9\u4e16\U0001F600'),
    'vector2': head(5) + floats(1.5, -2),
    'rect2': head(6) + floats(1, 2, 3, 4),
    'vector3': head(7) + floats(1, 2, 3),
    'transform2d': head(8) + floats(1, 2, 3, 4, 5, 6),
    'plane': head(9) + floats(0, 1, 0, 5),
    'quat': head(10) + floats(0.25, 0.5, 0.75, 1),
    'aabb': head(11) + floats(1, 2, 3, 4, 5, 6),
    'basis': head(12) + floats(1, 2, 3, 4, 5, 6, 7, 8, 9),
    'transform': head(13) + floats(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
    'color': head(14) + floats(0.25, 0.5, 0.75, 1),
    'node_path_abs': head(15) + struct.pack('<III', 0x80000001, 0, 1) + srec('root'),
    'node_path_rel': head(15) + struct.pack('<III', 0x80000002, 2, 0)
    + srec('a') + srec('bc') + srec('x') + srec('yz'),
    'rid': head(16),
    'object_null_id': head(17, WIDE) + struct.pack('<Q', 0),
    'dictionary': head(18) + struct.pack('<I', 2)
    + head(4) + srec('b') + head(2) + struct.pack('<i', 1)
    + head(2) + struct.pack('<i', 7) + head(0),
    'array': head(19) + struct.pack('<I', 3)
    + head(2) + struct.pack('<i', -5) + head(4) + srec('hi') + head(19) + struct.pack('<I', 0),
    'bytes3': head(20) + struct.pack('<I', 3) + b'\x01\x02\x03' + pad(3),
    'ints': head(21) + struct.pack('<Iii', 2, -1, 65536),
    'reals': head(22) + struct.pack('<I', 2) + floats(0.5, -3),
    'strings': head(23) + struct.pack('<I', 2)
    + struct.pack('<I', 2) + b'a\0' + pad(2) + struct.pack('<I', 4) + b'xyz\0',
    'vector2s': head(24) + struct.pack('<I', 1) + floats(1, 2),
    'vector3s': head(25) + struct.pack('<I', 2) + floats(1, 2, 3, 4, 5, 6),
    'colors': head(26) + struct.pack('<I', 1) + floats(0, 0.5, 1, 1),
}

for name, data in cases.items():
    assert len(data) % 4 == 0, name
    print(name, data.hex())
