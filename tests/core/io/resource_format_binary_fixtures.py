#!/usr/bin/env python3
# Binary resource files written by hand from the format's tables, with no
# engine code: a plain file and the same content in a compressed container
# (one Zstd block). Usage: resource_format_binary_fixtures.py OUT_DIR
import struct, subprocess, sys

def ustr(s):
    b = s.encode() + b'\0'
    return struct.pack('<I', len(b)) + b

def content(base):
    # base: where the content starts in the file (4 for a plain file, whose
    # offsets count the magic; 0 for the compressed content).
    out = struct.pack('<IIIII', 0, 0, 3, 5, 3)
    out += ustr('Resource') + struct.pack('<Q', 0) + b'\0' * 56
    out += struct.pack('<I', 2) + ustr('resource_name') + ustr('metadata')
    out += struct.pack('<I', 1) + ustr('Resource') + ustr('res://missing.res')
    out += struct.pack('<I', 2)
    slots = []
    for path in ('local://1', 'res://main.res'):
        out += ustr(path)
        slots.append(len(out))
        out += struct.pack('<Q', 0)
    bodies = [len(out) + base]
    out += ustr('Resource') + struct.pack('<III', 1, 0, 5) + ustr('sub')
    bodies.append(len(out) + base)
    out += ustr('Resource') + struct.pack('<I', 1) + struct.pack('<I', 0)
    out += struct.pack('<I', 5) + ustr('main')
    out = bytearray(out)
    for slot, body in zip(slots, bodies):
        out[slot:slot + 8] = struct.pack('<Q', body)
    return bytes(out) + b'RSRC'

out_dir = sys.argv[1]
open(out_dir + '/plain.res', 'wb').write(b'RSRC' + content(4))
plain = content(0)
packed = subprocess.run(['zstd', '-q', '-c', '--no-check'], input=plain, capture_output=True, check=True).stdout
open(out_dir + '/packed.res', 'wb').write(b'RSCC' + struct.pack('<IIII', 2, 4096, len(plain), len(packed)) + packed)
