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
TYPE_LINE = re.compile(r"^(?:Registered methods? of `(\w+)`|`(\w+)` methods, in registration order|`(\w+)` \(type \d+\):)")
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
            current = next(g for g in m.groups() if g)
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


# The pool array types share the family told once on PoolIntArray; each
# member names and types its element argument after its element, searches
# for a value of the element's type and appends an array of its own type.
POOL_FAMILY = "PoolIntArray"
POOL_MEMBERS = {
    "PoolByteArray": ("byte", "int"),
    "PoolIntArray": ("integer", "int"),
    "PoolRealArray": ("value", "float"),
    "PoolStringArray": ("string", "String"),
    "PoolVector2Array": ("vector2", "Vector2"),
    "PoolVector3Array": ("vector3", "Vector3"),
    "PoolColorArray": ("color", "Color"),
}
POOL_ELEMENT_ARGS = {"set": 1, "push_back": 0, "fill": 0, "append": 0, "insert": 1}
POOL_VALUE_ARGS = ("find", "rfind", "count", "has")


def derive_pool_members(tables):
    family = tables.get(POOL_FAMILY)
    if family is None:
        return
    for member, (_, element_type) in POOL_MEMBERS.items():
        rows = {}
        for name, row in family.items():
            row = dict(row, args=list(row["args"]), defaults=list(row["defaults"]))
            if name in POOL_ELEMENT_ARGS:
                row["args"][POOL_ELEMENT_ARGS[name]] = element_type
            elif name in POOL_VALUE_ARGS:
                row["args"][0] = element_type
            elif name == "append_array":
                row["args"][0] = member
            rows[name] = row
        rows.update(tables.get(member, {}) if member != POOL_FAMILY else {})
        tables[member] = rows


def main():
    source, out, types = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(source, encoding="utf-8") as f:
        tables = parse(f.read().splitlines())
    derive_pool_members(tables)
    missing = [t for t in types if t not in tables]
    if missing:
        sys.exit("no table for: " + ", ".join(missing))
    golden = {t: tables[t] for t in types}
    with open(out, "w", encoding="ascii") as f:
        json.dump(golden, f, indent=1, sort_keys=True, ensure_ascii=True)
        f.write("\n")


if __name__ == "__main__":
    main()
