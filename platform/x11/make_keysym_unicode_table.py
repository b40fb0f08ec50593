#!/usr/bin/env python3
"""Writes the keysym <-> Unicode tables of the X11 key mapping from the
keysym definitions (/usr/include/X11/keysymdef.h): every legacy keysym from
0x100 to 0x20FF whose definition names a Unicode code point, including the
approximate correspondences written in parentheses.

usage: make_keysym_unicode_table.py keysymdef.h output.inc
"""
import re
import sys

DEFINE = re.compile(r'^#define XK_\w+\s+0x([0-9a-fA-F]+)\s*/\*\s*\(?U\+([0-9A-Fa-f]{4,6})')


def read_pairs(path):
    pairs = {}
    with open(path, encoding='latin-1') as f:
        for line in f:
            m = DEFINE.match(line)
            if not m:
                continue
            keysym = int(m.group(1), 16)
            code = int(m.group(2), 16)
            if keysym < 0x100 or keysym > 0x20FF:
                continue
            # Keysyms that name one code point twice keep their first definition.
            pairs.setdefault(keysym, code)
    return sorted(pairs.items())


def main():
    pairs = read_pairs(sys.argv[1])
    by_code = sorted(((code, keysym) for keysym, code in pairs), key=lambda p: (p[0], p[1]))
    out = ['// Generated from the X11 keysym definitions by make_keysym_unicode_table.py.',
           '// clang-format off',
           'static const KeysymUnicode _xkeysym_to_unicode[] = {']
    out += ['    {0x%X, 0x%04X},' % (k, c) for k, c in pairs]
    out += ['    {0, 0},', '};', '',
            'static const KeysymUnicode _unicode_to_xkeysym[] = {']
    out += ['    {0x%X, 0x%04X},' % (k, c) for c, k in by_code]
    out += ['};', '// clang-format on', '']
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main()
