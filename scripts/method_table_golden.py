#!/usr/bin/env python3
"""Turns the reference tables of the value types' built-in methods into the
golden JSON that tests/core/variant_method_golden_test.cpp compares the live
registry with.

The source is a markdown document in which each type's methods form one
table with the columns Method | Arguments | Returns | Const | Effect, the
line "Registered methods of `Type`" (or "... method of ...") shortly before
it; tables without such a line belong to the type of the most recent
heading that names exactly one type in FALLBACK_TYPES.

Usage: method_table_golden.py SOURCE.md OUT.json Type [Type ...]
Only the named types are written. Arguments: a list of "name: Type" or
"name: Type = default" items (Variant stands for any type); Returns: a type,
Variant (any value) or nothing; Const: yes or no.
"""

import json
import re
import sys

FALLBACK_TYPES = ["String"]
TYPE_LINE = re.compile(r"^Registered methods? of `(\w+)`")
HEADING = re.compile(r"^# ")
ROW = re.compile(r"^\| `(\w+)` \| (.*?) \| (.*?) \| (yes|no) \| ")
ARG = re.compile(r"`(\w+): (\w+)(?: = (.*?))?`")


def parse(lines):
    tables = {}
    current = None
    for line in lines:
        if HEADING.match(line):
            named = [t for t in FALLBACK_TYPES if "`" + t + "`" in line or " " + t + " " in line]
            current = named[0] if len(named) == 1 else None
            continue
        m = TYPE_LINE.match(line)
        if m:
            current = m.group(1)
            continue
        m = ROW.match(line)
        if not m or current is None:
            continue
        name, args, returns, const = m.groups()
        arg_types, defaults = [], []
        if args.strip() != "none":
            for a_name, a_type, a_default in ARG.findall(args):
                arg_types.append("Nil" if a_type == "Variant" else a_type)
                if a_default:
                    defaults.append(a_default)
        tables.setdefault(current, {})[name] = {
            "args": arg_types,
            "defaults": defaults,
            "return": returns.strip(),
            "const": const == "yes",
        }
    return tables


def main():
    source, out, types = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(source, encoding="utf-8") as f:
        tables = parse(f.read().splitlines())
    missing = [t for t in types if t not in tables]
    if missing:
        sys.exit("no table for: " + ", ".join(missing))
    golden = {t: tables[t] for t in types}
    with open(out, "w", encoding="ascii") as f:
        json.dump(golden, f, indent=1, sort_keys=True, ensure_ascii=True)
        f.write("\n")


if __name__ == "__main__":
    main()
