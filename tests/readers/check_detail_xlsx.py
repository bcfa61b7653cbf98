#!/usr/bin/env python3
"""Reads an exported calculation workbook with openpyxl, an independent reader, and checks it against
the table it was made from.

usage: check_detail_xlsx.py WORKBOOK EXPECTED.json

EXPECTED.json: {"title", "headings": [20], "formats": [20 or null], "rows": [[20 cell texts]],
                "region", "material", "period", "formula"}
Exit code 0 when everything matches; otherwise the differences are printed and the code is 1.
"""
import json
import re
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

MAIN = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
problems = []


def check(condition, message):
    if not condition:
        problems.append(message)


def expected_value(text, number_column):
    """What a reader must see for a cell text: a number for a number in a number column, nothing for a
    blank cell, else the text."""
    if number_column:
        stripped = text.strip()
        if stripped == '':
            return None
        try:
            return float(stripped)
        except ValueError:
            return text
    return text


def shared_strings(path):
    with zipfile.ZipFile(path) as package:
        root = ET.fromstring(package.read('xl/sharedStrings.xml'))
    texts = []
    for si in root.findall(MAIN + 'si'):
        texts.append(''.join(t.text or '' for t in si.iter(MAIN + 't')))
    return root, texts


def main():
    path, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding='utf-8') as f:
        expected = json.load(f)
    rows = expected['rows']
    n = len(rows)

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        book = openpyxl.load_workbook(path)
    for warning in caught:
        problems.append('warning while reading: %s' % warning.message)

    check(book.sheetnames == ['Sheet1'], 'sheets %r' % book.sheetnames)
    sheet = book['Sheet1']
    check(sheet['A1'].value == expected['title'], 'title %r' % sheet['A1'].value)
    merged = sorted(str(r) for r in sheet.merged_cells.ranges)
    check(merged == sorted('A%d:T%d' % (r, r) for r in range(1, 13)), 'merged cells %r' % merged)
    area = sheet.print_area or ''
    if isinstance(area, (list, tuple)):
        area = ','.join(area)
    check(area.replace("'", '').endswith('$A$1:$T$%d' % (13 + n)), 'print area %r' % area)
    check(sheet.page_setup.orientation == 'landscape', 'orientation %r' % sheet.page_setup.orientation)
    check(str(sheet.page_setup.paperSize) == '9', 'paper %r' % sheet.page_setup.paperSize)
    check(sheet.max_row == 13 + n, 'last row %d, expected %d' % (sheet.max_row, 13 + n))

    head = [sheet.cell(row=r, column=1).value or '' for r in range(2, 10)]
    check(any(expected['region'] in h for h in head), 'region %r not in the head' % expected['region'])
    check(any(expected['material'] in h for h in head), 'material %r not in the head' % expected['material'])
    check(any('P=%s年' % expected['period'] in h for h in head), 'return period %r not in the head' % expected['period'])
    check(any(expected['formula'] in h for h in head), 'formula %r not in the head' % expected['formula'])

    for column, heading in enumerate(expected['headings'], start=1):
        value = sheet.cell(row=13, column=column).value
        check(value == heading, 'heading %d: %r, expected %r' % (column, value, heading))

    formats = expected['formats']
    for r, row in enumerate(rows, start=1):
        for column, text in enumerate(row, start=1):
            cell = sheet.cell(row=13 + r, column=column)
            number_column = formats[column - 1] is not None
            want = expected_value(text, number_column)
            got = cell.value
            if isinstance(want, float):
                ok = isinstance(got, (int, float)) and abs(got - want) <= 1e-9 * max(1.0, abs(want))
            else:
                ok = got == want
            check(ok, 'row %d column %d: %r, expected %r' % (13 + r, column, got, want))
            if number_column:
                check(cell.number_format == formats[column - 1],
                      'row %d column %d: format %r, expected %r' % (13 + r, column, cell.number_format, formats[column - 1]))

    root, texts = shared_strings(path)
    check(root.get('count') == str(3 * n + 31) and root.get('uniqueCount') == str(3 * n + 31),
          'string counts %r/%r' % (root.get('count'), root.get('uniqueCount')))
    check(len(texts) == 3 * n + 31, '%d shared strings' % len(texts))
    for r, row in enumerate(rows, start=1):
        got = texts[3 * r + 28:3 * r + 31]
        check(got == [row[13], row[14], row[0]], 'shared strings of row %d: %r' % (r, got))

    with zipfile.ZipFile(path) as package:
        names = package.namelist()
        check(package.testzip() is None, 'damaged entry')
        for info in package.infolist():
            check(info.compress_type == zipfile.ZIP_DEFLATED, '%s not deflated' % info.filename)
        for name in names:
            check(not re.search(r'Row_', name), 'template fragment %s left in the package' % name)
            if name.endswith('.xml') or name.endswith('.rels'):
                data = package.read(name).decode('utf-8')
                check('<!--' not in data, 'placeholder left in %s' % name)
                try:
                    ET.fromstring(data.encode('utf-8'))
                except ET.ParseError as error:
                    problems.append('%s is not well-formed: %s' % (name, error))

    if problems:
        print('\n'.join(problems[:40]))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
