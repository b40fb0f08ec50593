#!/usr/bin/env python3
"""Builds the three tables of a compressed translation from a message list,
the way an outside producer must: a hash table of H slots holding bucket
positions, buckets whose seed separates their keys, and the texts, some of
them smaz streams taken from the recorded vectors (tests/data/core/
smaz_vectors.txt). Prints the tables and the messages, one item a line:

    hash_table <int> ...
    bucket_table <int> ...
    strings <hex>
    message <source hex> <translation hex>
"""
import os
import struct
import sys

PRIME = 16777619

# Interface texts with their translations; several hash into shared buckets.
MESSAGES = [
    ('Open', 'Öffnen'),
    ('Save', 'Speichern'),
    ('Save As...', 'Speichern unter...'),
    ('Quit', 'Beenden'),
    ('Cancel', 'Abbrechen'),
    ('Options', 'Optionen'),
    ('Load Game', 'Spiel laden'),
    ('New Game', 'Neues Spiel'),
    ('Music Volume', 'Musiklautstärke'),
    ('Subtitles', '字幕'),
    ('Résumé', 'Lebenslauf'),
    ('Credits', 'Mitwirkende'),
    ('Press any key', 'Appuyez sur une touche'),
    ('Are you sure?', 'Êtes-vous sûr ?'),
    ('Language', 'Langue'),
    ('Back', 'Zurück'),
    # Translations that are stored as smaz streams (texts of recorded vectors).
    ('Hint', 'This is a small string'),
    ('Ending', 'the end'),
    ('Motto', 'Italia, la terra dei mille campanili'),
    ('Greeting', 'héllo wörld'),
    ('Again', 'déjà vu'),
]
# A translation stored with its terminating zero byte.
ZERO_ENDED = {'Options'}


def thash(data, start=0):
    h = start or PRIME
    for b in data:
        if b == 0:
            break
        signed = b - 256 if b >= 128 else b
        h = ((h * PRIME) ^ (signed & 0xFFFFFFFF)) & 0xFFFFFFFF
    return h


def smaz_streams(root):
    streams = {}
    with open(os.path.join(root, 'tests', 'data', 'core', 'smaz_vectors.txt')) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            plain, packed = line.split()
            streams[bytes.fromhex(plain)] = bytes.fromhex(packed)
    return streams


def pick_seed(keys, first):
    for seed in range(first, first + (1 << 20)):
        if len({thash(k, seed) for k in keys}) == len(keys):
            return seed
    raise RuntimeError('no seed separates the bucket')


def build(messages, streams, slots):
    groups = {}
    for src, dst in messages:
        s = src.encode('utf-8')
        groups.setdefault(thash(s) % slots, []).append((s, dst))
    hash_table = [-1] * slots
    buckets, strings = [], bytearray()
    for slot in sorted(groups):
        entries = groups[slot]
        # Odd slots search from a seed of their own, so both the default start
        # value (seed 0) and explicit seeds are met.
        seed = pick_seed([s for s, _ in entries], 0 if slot % 2 == 0 else 7919 * slot)
        hash_table[slot] = len(buckets)
        buckets += [len(entries), seed]
        for s, dst in entries:
            text = dst.encode('utf-8')
            if s.decode() in ZERO_ENDED:
                text += b'\0'
            stored = streams.get(text, text)
            buckets += [thash(s, seed), len(strings), len(stored), len(text)]
            strings += stored
    as_signed = [struct.unpack('<i', struct.pack('<I', w & 0xFFFFFFFF))[0] for w in buckets]
    return hash_table, as_signed, bytes(strings)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    streams = smaz_streams(root)
    hash_table, buckets, strings = build(MESSAGES, streams, slots=13)
    print('hash_table ' + ' '.join(str(w) for w in hash_table))
    print('bucket_table ' + ' '.join(str(w) for w in buckets))
    print('strings ' + strings.hex())
    for src, dst in MESSAGES:
        print('message ' + src.encode('utf-8').hex() + ' ' + dst.encode('utf-8').hex())


if __name__ == '__main__':
    main()
