#!/usr/bin/env python3
"""The engine console, run on the bundled sample, answers the subscriber statement of a surname search
with the rows that python3-dbfread's view of the same files predicts, in the order of the alphabet."""

import argparse
import os
import re
import subprocess
import sys

from dbfread import DBF

STATEMENT = "\n".join([
    "select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech",
    "from tel t,ulica u ",
    "where t.n_ul = u.n_ul",
    "and t.fm LIKE ?",
    "order by t.fm",
])
COLUMNS = ["NOM", "FM", "IM", "OTCH", "NAME", "N_KORP", "DOM", "KB", "N_LS", "VECH"]
TYPED = ["ИВАН", "иван", "ПЕТР?К", "*ЕНКО", "КОВАЛ", "?В", "Ё", "І"]

# The alphabet of both languages; Ё shares Е's place and differs only after the letters.
ALPHABET = "АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"


def order_key(text):
    primary, secondary = [], []
    for ch in text.upper():
        if ch == "Ё":
            primary.append((3, ALPHABET.index("Е")))
            secondary.append(1)
        elif ch in ALPHABET:
            primary.append((3, ALPHABET.index(ch)))
            secondary.append(0)
        elif ch.isdigit():
            primary.append((1, ord(ch)))
            secondary.append(0)
        elif ch.isalpha():
            primary.append((2, ord(ch)))
            secondary.append(0)
        else:
            primary.append((0, ord(ch)))
            secondary.append(0)
    return primary, secondary, [0 if c.islower() else 1 for c in text], [ord(c) for c in text]


def pattern_of(typed):
    return typed.replace("*", "%").replace("?", "_") + "%"


def like(pattern, text):
    regex = "".join(".*" if c == "%" else "." if c == "_" else re.escape(c) for c in pattern)
    return re.fullmatch(regex, text, re.IGNORECASE | re.DOTALL) is not None


def shown(value):
    if value is None:
        return "\\N"
    if isinstance(value, float):
        return format(value, ".15g")
    if isinstance(value, int):
        return str(value)
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def table(folder, name):
    for file in os.listdir(folder):
        if file.lower() == name + ".dbf":
            return list(DBF(os.path.join(folder, file), encoding="cp1251"))
    raise SystemExit(f"no {name}.dbf in {folder}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sql", required=True)
    parser.add_argument("--sample", required=True)
    args = parser.parse_args()

    streets = {}
    for street in table(args.sample, "ulica"):
        streets.setdefault(street["N_UL"], []).append(street["NAME"])
    subscribers = table(args.sample, "tel")

    failures = 0
    for typed in TYPED:
        pattern = pattern_of(typed)
        expected = []
        for t in subscribers:
            if t["FM"] is None or not like(pattern, t["FM"]):
                continue
            for name in streets.get(t["N_UL"], []):
                row = dict(t, NAME=name)
                expected.append("\t".join(shown(row[c]) for c in COLUMNS))
        folder = args.sample if "/" in args.sample else "./" + args.sample
        run = subprocess.run([args.sql, folder, STATEMENT, "text:" + pattern], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{typed}: kvarsel-sql failed: {run.stderr}")
            failures += 1
            continue
        lines = run.stdout.split("\n")
        header, rows = lines[0], [line for line in lines[1:] if line]
        surnames = [row.split("\t")[1] for row in rows]
        problems = []
        if header != "\t".join(COLUMNS):
            problems.append(f"header {header!r}")
        if sorted(rows) != sorted(expected):
            problems.append(f"{len(rows)} rows where dbfread predicts {len(expected)}: "
                            f"extra {sorted(set(rows) - set(expected))[:3]}, missing {sorted(set(expected) - set(rows))[:3]}")
        if surnames != sorted(surnames, key=order_key):
            problems.append("surnames out of alphabetical order")
        print(f"{typed!r} ({pattern}): {len(rows)} rows" + ("" if not problems else ": " + "; ".join(problems)))
        failures += bool(problems)
    if sum(1 for t in subscribers if t["FM"] and t["FM"].startswith("ИВАН")) == 0:
        print("the sample holds no ИВАН* surname: the check proves little")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
