#!/usr/bin/env python3
"""Compares our dBASE reader with dbfread, cell by cell (crosscheck.compare), on tables that other
programs wrote: LibreOffice's bundled bibliography (dBASE III with memos), tables python3-dbf writes
(dBASE III, FoxPro and Visual FoxPro, with memo files, code pages 866 and 1251, date-times,
currency, integers, doubles and NULLs), LibreOffice Calc's dBASE exports of a sheet in three
character sets, which declare none, and a shapefile's table GDAL writes with a .cpg. A writer that
is not installed is skipped with a note saying so; nothing else is."""

import argparse
import datetime
import decimal
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

import crosscheck

BIBLIO = '/usr/lib/libreoffice/presets/database/biblio/biblio'

D, T = datetime.date, datetime.datetime
# python3-dbf's tables: name, kind, code page, fields, rows. NULL stands for dbf.Null, a value
# Visual FoxPro's _NullFlags mark. python3-dbf gives a field the bit of _NullFlags of its place
# among all the fields (its flags field is as wide as that needs), where Visual FoxPro counts only
# the fields that may be NULL: the nullable fields come first, where the two numberings agree.
NULL = object()
PYTHON_DBF_TABLES = [
    ('db3_cp866', 'db3', 'cp866', 'name C(20); num N(10,2); born D; ok L; note M',
     [('Иван Петрович', 12.5, D(1999, 12, 31), True, 'Памятка\r\nвторая строка'),
      ('Ёжик-Ї', -3, None, False, ''),
      ('', None, D(2024, 2, 29), None, 'ъ' * 700)]),
    ('fp_cp1251', 'fp', 'cp1251', 'name C(20); num N(12,3); fl F(14,4); born D; ok L; note M',
     [('Щука «ёрш»', 1234567.125, 3.25, D(2001, 1, 1), True, 'Первая\r\n\tвторая'),
      ('', None, None, None, None, None),
      ('Ўўў', -0.5, -12345.6789, D(1900, 3, 1), False, 'Є' * 1000)]),
    ('vfp_cp1251', 'vfp', 'cp1251',
     'nn C(5) NULL; ni I NULL; nd D NULL; nm M NULL; ny Y NULL; nt T NULL; nl L NULL; '
     'name C(20); born D; ok L; note M; ts T; money Y; cnt I; dbl B',
     [('Юю', 7, D(1990, 1, 2), 'памятка', decimal.Decimal('-0.0001'), T(1999, 12, 31, 23, 59, 59), True,
       'Ярослав', D(2020, 5, 17), True, 'Заметка', T(2021, 3, 4, 5, 6, 7), decimal.Decimal('1234.5678'),
       -42, 2.5e-3),
      (NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'Ъ', None, False, None, None, decimal.Decimal('0'), 0, 0.0),
      ('', -2147483647, None, '', decimal.Decimal('0.5'), None, False, '', D(1901, 1, 1), None, '',
       T(2000, 2, 29, 12, 0, 0), decimal.Decimal('-92233720368547.5807'), 2147483646, -1e300)]),
]

# GDAL's shapefile: the .cpg names code page 866, which no byte of the table does.
GDAL_CSV = 'NAME,NUM,BORN\nИван Ёлкин,12.5,1999-12-31\nЇжак,-3,\n,,2024-02-29\n'


# Calc's sheet, its text in all three code pages, and the character sets its dBASE export is
# given (LibreOffice's numbers for them) with the encoding each is for dbfread.
CALC_CSV = 'NAME,NUM,CITY\nЇжак Ёлкин,12.5,Єнакиево\nЩука-ёрш,-3,\n,1234567.25,Москва\n'
CALC_CHARSETS = [(34, 'cp1251'), (30, 'cp866'), (76, 'utf-8')]


def python_dbf_tables(folder):
    """Writes PYTHON_DBF_TABLES; returns (path, encoding, nulls) of each, or None without python3-dbf."""
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')  # python3-dbf's module has SyntaxWarnings of its own
        try:
            import dbf
        except ImportError:
            return None
    cases = []
    for name, kind, codepage, fields, rows in PYTHON_DBF_TABLES:
        path = os.path.join(folder, name)
        table = dbf.Table(path, fields, dbf_type=kind, codepage=codepage)
        table.open(dbf.READ_WRITE)
        for row in rows:
            table.append(tuple(dbf.Null if v is NULL else v for v in row))
        table.close()
        names = [f.split()[0].upper() for f in fields.split(';')]
        nulls = {(r, names[i]) for r, row in enumerate(rows) for i, v in enumerate(row) if v is NULL}
        cases.append((path + '.dbf', codepage, frozenset(nulls)))
    return cases


def calc_tables(folder):
    """Calc's export of CALC_CSV in each of CALC_CHARSETS: (label, path, encoding), or None
    without LibreOffice."""
    soffice = shutil.which('soffice')
    if not soffice:
        return None
    csv = os.path.join(folder, 'calc.csv')
    with open(csv, 'w', encoding='utf-8') as f:
        f.write(CALC_CSV)
    # A profile of its own, so that no other LibreOffice running takes the conversion over.
    profile = 'file://' + os.path.join(folder, 'libreoffice-profile')
    tables = []
    for charset, encoding in CALC_CHARSETS:
        out = os.path.join(folder, 'calc-%d' % charset)
        run = subprocess.run([soffice, '--headless', '--norestore', '-env:UserInstallation=' + profile,
                              '--infilter=CSV:44,34,76,1', '--convert-to', 'dbf:dBase:%d' % charset,
                              '--outdir', out, csv], check=True, capture_output=True, timeout=120)
        # soffice exits with 0 where the export stopped short (a character the set lacks).
        path = os.path.join(out, 'calc.dbf')
        rows = len(crosscheck.dbfread_rows(path, encoding)[2]) if os.path.exists(path) else 0
        assert rows == CALC_CSV.count('\n') - 1, 'Calc exported %d rows in %s: %s' % (
            rows, encoding, run.stderr.decode(errors='replace').strip())
        tables.append(('LibreOffice Calc export in ' + encoding, path, encoding))
    return tables


def gdal_table(folder):
    """The shapefile's table GDAL writes from GDAL_CSV, or None without ogr2ogr."""
    ogr2ogr = shutil.which('ogr2ogr')
    if not ogr2ogr:
        return None
    csv = os.path.join(folder, 'gdal.csv')
    with open(csv, 'w', encoding='utf-8') as f:
        f.write(GDAL_CSV)
    out = os.path.join(folder, 'gdal')
    subprocess.run([ogr2ogr, '-f', 'ESRI Shapefile', '-lco', 'ENCODING=CP866', '-oo', 'AUTODETECT_TYPE=YES',
                    out, csv], check=True, capture_output=True)
    with open(os.path.join(out, 'gdal.cpg')) as f:
        assert f.read().strip() == 'CP866', 'GDAL wrote no .cpg naming CP866'
    return os.path.join(out, 'gdal.dbf')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--dump', required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        # (label, path, code page our reader is told or None, encoding dbfread is told, cells
        # written NULL).
        cases, skipped = [], []
        if os.path.exists(BIBLIO + '.dbf'):
            for suffix in ('.dbf', '.dbt'):
                shutil.copy(BIBLIO + suffix, work)
            # No byte declares its code page, and its text beyond ASCII (UTF-8) is in memos alone:
            # our reader guesses it, dbfread is told.
            cases.append(('LibreOffice biblio', os.path.join(work, 'biblio.dbf'), None, 'utf-8', frozenset()))
        else:
            skipped.append('LibreOffice biblio: %s.dbf is not installed (libreoffice-common)' % BIBLIO)
        written = python_dbf_tables(work)
        if written is None:
            skipped.append('python3-dbf tables: the dbf module is not installed (python3-dbf)')
        else:
            cases += [('python3-dbf ' + os.path.basename(p), p, None, e, n) for p, e, n in written]
        exported = calc_tables(work)
        if exported is None:
            skipped.append('LibreOffice Calc exports: soffice is not installed (libreoffice-calc-nogui)')
        else:
            # No byte declares their code page: our reader guesses it, dbfread is told.
            cases += [(label, path, None, encoding, frozenset()) for label, path, encoding in exported]
        shapefile = gdal_table(work)
        if shapefile is None:
            skipped.append('GDAL shapefile: ogr2ogr is not installed (gdal-bin)')
        else:
            cases.append(('GDAL shapefile with .cpg', shapefile, None, 'cp866', frozenset()))

        failed = cells = 0
        for label, path, codepage, encoding, nulls in cases:
            problems = crosscheck.compare(args.dump, path, codepage, encoding, nulls)
            names, _, rows = crosscheck.dbfread_rows(path, encoding)
            cells += len(names) * len(rows)
            failed += crosscheck.report(label, problems, ' (%d rows, %d fields)' % (len(rows), len(names)))
        for s in skipped:
            print('skip ' + s)
        print('%d passed, %d failed, %d cells compared' % (len(cases) - failed, failed, cells))
        return 1 if failed or not cases else 0


if __name__ == '__main__':
    sys.exit(main())
