#!/usr/bin/env python3
"""Scores pairs of names as the action map's suggestions should: twice the
adjacent-character pairs of the first name found among the second's, over
the pairs of both (1.0 for equal names, 0.0 when either is shorter than
two). Reads "name<TAB>asked" lines, writes one score per line."""
import sys


def pairs(text):
    return [text[i:i + 2] for i in range(len(text) - 1)]


def similarity(name, asked):
    if name == asked:
        return 1.0
    if len(name) < 2 or len(asked) < 2:
        return 0.0
    mine, theirs = pairs(name), pairs(asked)
    shared = sum(1 for p in mine if p in theirs)
    return 2.0 * shared / (len(mine) + len(theirs))


for line in sys.stdin.read().splitlines():
    name, asked = line.split('\t')
    print(repr(similarity(name, asked)))
