#!/usr/bin/env python3
"""Compares the rows our dBASE reader sees (through dbf_dump) with those of dbfread, an
independent reader, on tables made by the project's writer and generator and on the bundled
sample. Needs only python3 and dbfread (Debian: python3-dbfread)."""

import argparse
import datetime
import decimal
import os
import subprocess
import sys
import tempfile

from dbfread import DBF

# Language-driver bytes the fixtures carry whose code page both readers know; for byte 0 we guess
# from the text, which is Windows-1251 in every fixture that has it, so dbfread is told so.
KNOWN_DRIVERS = {0x03, 0x57, 0x26, 0x65, 0xC9}
NUMERIC_TYPES = set('NFIBOY+')


def dbfread_rows(path, encoding):
    # A table without its memo file still reads: Visual FoxPro's B is a double that dbfread files
    # with the memos.
    table = DBF(path, encoding=encoding, char_decode_errors='strict', ignore_missing_memofile=True)
    names = [f.name.upper() for f in table.fields]
    types = [f.type for f in table.fields]
    return names, types, [list(record.values()) for record in table]


def our_rows(dump, path, codepage):
    command = [dump, path] + ([codepage] if codepage else [])
    out = subprocess.run(command, check=True, capture_output=True).stdout.decode('utf-8')
    lines = out.split('\n')
    assert lines[-1] == '', 'dump output must end with a newline'
    header, rows = lines[0].split('\t'), [line.split('\t') for line in lines[1:-1]]
    return header, rows


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == '\\' and i + 1 < len(text):
            out.append({'t': '\t', 'n': '\n', '\\': '\\'}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def same(field_type, ours, theirs):
    if theirs is None:
        return ours == '\\N'
    if ours == '\\N':
        return False
    if field_type in NUMERIC_TYPES:
        return float(ours) == float(theirs)
    if field_type == 'L':
        return ours == ('T' if theirs else 'F')
    if isinstance(theirs, datetime.datetime):
        return ours == theirs.isoformat(' ')
    if isinstance(theirs, datetime.date):
        return ours == theirs.isoformat()
    if isinstance(theirs, bytes):
        return ours == theirs.hex()
    return unescape(ours) == theirs


def compare(dump, path, codepage=None, encoding=None, nulls=frozenset()):
    """Returns a list of differences between the two readers for one table. `nulls` are the cells
    (row, field name) written NULL through Visual FoxPro's _NullFlags, which dbfread does not read:
    there our reader must read NULL where it reads the field's value whole or as a number."""
    if encoding is None and codepage is None:
        with open(path, 'rb') as f:
            driver = f.read(32)[29]
        encoding = None if driver in KNOWN_DRIVERS else 'cp1251'
    names, types, expected = dbfread_rows(path, encoding)
    header, actual = our_rows(dump, path, codepage)
    problems = []
    if header != names:
        problems.append('fields %s, dbfread sees %s' % (header, names))
    if len(actual) != len(expected):
        problems.append('%d rows, dbfread sees %d' % (len(actual), len(expected)))
    for number, (ours, theirs) in enumerate(zip(actual, expected)):
        if len(ours) != len(theirs):
            problems.append('row %d has %d fields, dbfread sees %d' % (number, len(ours), len(theirs)))
            continue
        for name, field_type, a, b in zip(names, types, ours, theirs):
            if (number, name) in nulls and field_type not in 'CNFD':
                b = None
            if not same(field_type, a, b):
                problems.append('row %d field %s: %r, dbfread sees %r' % (number, name, a, b))
    return problems


def report(label, problems, detail=''):
    """Prints one table's outcome; True when the two readers disagree on it."""
    if problems:
        print('FAIL %s' % label)
        for p in problems[:20]:
            print('    ' + p)
        return True
    print('ok   %s%s' % (label, detail))
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--dump', required=True)
    parser.add_argument('--fixtures', required=True, help='the dbf_fixtures program')
    parser.add_argument('--gen', required=True, help='the kvarsel-gen program')
    parser.add_argument('--sample', required=True, help='the bundled sample folder')
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        written = os.path.join(work, 'written')
        generated = os.path.join(work, 'generated')
        subprocess.run([args.fixtures, written], check=True)
        subprocess.run([args.gen, '--out', generated, '--subscribers', '3000', '--streets', '150',
                        '--regions', '12', '--seed', '42'], check=True, capture_output=True)
        # cp866_marked_1251 holds code page 866 text under the 1251 driver byte: only an override
        # reads it right.
        cases = [(os.path.join(written, name), None, None)
                 for name in sorted(os.listdir(written)) if name != 'cp866_marked_1251.DBF']
        cases.append((os.path.join(written, 'cp866_marked_1251.DBF'), 'cp866', 'cp866'))
        cases.append((os.path.join(written, 'cp1251_c9.DBF'), 'cp1252', 'cp1252'))
        for folder in (generated, args.sample):
            cases += [(os.path.join(folder, name), None, None)
                      for name in sorted(os.listdir(folder)) if name.endswith('.DBF')]

        failed = 0
        for path, codepage, encoding in cases:
            label = os.path.relpath(path, work) if path.startswith(work) else path
            if codepage:
                label += ' read as ' + codepage
            failed += report(label, compare(args.dump, path, codepage, encoding))
        print('%d passed, %d failed' % (len(cases) - failed, failed))
        return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
