"""What the checkers of the rule catalogues share: the problems found, the reading of a catalogue, the
layout (records, fields, versions and the records' places) and the guide's statements. Imported by
check_file_rules.py and check_sum_rules.py; standard library only."""
import collections
import csv
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ID = re.compile(r'[0-9A-Z]{4}-(?:R|\d{2})-\d+')

problems = []


def problem(where, text):
    problems.append(f'{where}: {text}')


def read(path):
    """A catalogue's rows: UTF-8, LF line ends, the last line ended."""
    with open(path, encoding='utf-8', newline='') as f:
        data = f.read()
    if '\r' in data:
        problem(os.path.basename(path), 'line ends must be LF')
    if data and not data.endswith('\n'):
        problem(os.path.basename(path), 'the last line must end with LF')
    return list(csv.reader(data.splitlines(True)))


# ---- the layout
registers = {}
order = {}
for n, r in enumerate(csv.DictReader(open(os.path.join(HERE, 'efd_icms_ipi_019_registers.csv'), encoding='utf-8'))):
    registers[r['register']] = r
    order[r['register']] = n
fields = collections.defaultdict(dict)  # record -> field name -> its row
for r in csv.DictReader(open(os.path.join(HERE, 'efd_icms_ipi_019_fields.csv'), encoding='utf-8')):
    fields[r['register']].setdefault(r['name'], r)
versions = [r['code'] for r in csv.DictReader(open(os.path.join(HERE, 'efd_icms_ipi_versions.csv'), encoding='utf-8'))]


def ancestors(record):
    seen = []
    parent = registers[record]['parent']
    while parent:
        seen.append(parent)
        parent = registers[parent]['parent']
    return seen


def once(code):
    """The record and all its ancestors occur once: the record is found at most once in the file."""
    while code:
        if registers[code]['occurrence'].strip() not in ('1', '1 por arquivo'):
            return False
        code = registers[code]['parent']
    return True


ONCE = {code for code in registers if once(code)}


def children(record):
    return {code for code, r in registers.items() if r['parent'] == record}


def check_versions(where, text):
    """A COD_VER range `from-to` of known versions, either end open; empty: every version."""
    if text == '':
        return
    m = re.fullmatch(r'(\d{3})?-(\d{3})?', text)
    if not m or not (m.group(1) or m.group(2)):
        return problem(where, f'bad versions "{text}"')
    lo, hi = m.group(1) or versions[0], m.group(2) or versions[-1]
    for v in (lo, hi):
        if v not in versions:
            problem(where, f'unknown layout version {v}')
    if lo > hi:
        problem(where, f'versions "{text}" run backwards')


def guide_statements(argv):
    """The guide's statements by id (from argv[1], or the shared copy), or None when there is none."""
    path = argv[1] if len(argv) > 1 else '/work/shared/layout/guide_rules.csv'
    if not os.path.exists(path):
        return None
    return {r['id']: r for r in csv.DictReader(open(path, encoding='utf-8'))}


def catalogue(path, columns, name, guide):
    """A catalogue's rows as dicts, and the rows to check further as (where, row): the header, the
    number of columns, and each id (a statement of the guide, `.a`, `.b`… for its several rows, not
    repeated) are checked here."""
    rows = read(path)
    if not rows or rows[0] != columns:
        problem(name, f'header must be {",".join(columns)}')
    table = [dict(zip(columns, r)) for r in rows[1:]]
    ids = collections.Counter(r['id'] for r in table)
    checked = []
    for n, r in enumerate(table, 2):
        where = f'{name} line {n} ({r.get("id")})'
        if len(rows[n - 1]) != len(columns):
            problem(where, 'wrong number of columns')
            continue
        base, _, suffix = r['id'].partition('.')
        if ids[r['id']] > 1:
            problem(where, 'id repeated')
        if not ID.fullmatch(base) or (suffix and not re.fullmatch(r'[a-z]', suffix)):
            problem(where, 'bad id')
        elif guide is not None and base not in guide:
            problem(where, f'{base} is not a statement of guide_rules.csv')
        checked.append((where, r))
    return table, checked
