#!/usr/bin/env python3
"""Checks efd_icms_ipi_file_rules.csv and efd_icms_ipi_file_rules_left.csv against the layout and the
guide's rule statements. Run by hand from any directory:

    python3 escrivania/layout/check_file_rules.py [path/to/guide_rules.csv]

Without the argument the statements are looked up at /work/shared/layout/guide_rules.csv; when that file
is missing, the ids are only checked for their form. Prints the rows per kind and per reason; exits 1 on
any problem found. Standard library only.
"""
import collections
import csv
import os
import re
import sys

from layout_checks import (HERE, ID, ONCE, catalogue, ancestors, check_versions, children, fields, guide_statements, problem,
                           problems, read, registers, versions)

RULES = os.path.join(HERE, 'efd_icms_ipi_file_rules.csv')
LEFT = os.path.join(HERE, 'efd_icms_ipi_file_rules_left.csv')
COLUMNS = ['id', 'kind', 'record', 'field', 'target', 'condition', 'scope', 'severity', 'when', 'versions',
           'message', 'note', 'match']
KINDS = ['declares', 'refers', 'unused', 'unique', 'key', 'period', 'requires', 'forbids']
SCOPES = {'declares': {'file', 'parent', ''}, 'refers': {''}, 'unused': {'file'}, 'unique': {'file', 'parent'},
          'key': {''}, 'period': {''}, 'requires': {'file', 'parent', 'block'}, 'forbids': {'file', 'parent', 'block'}}
WHENS = {'declares': {'call'}, 'refers': {'call', 'block', 'end'}, 'unused': {'end'}, 'unique': {'call'},
         'key': {'call'}, 'period': {'call'}, 'requires': {'block', 'end'}, 'forbids': {'block', 'end'}}
PERIOD_RELATIONS = {'within', 'not_after_end', 'not_before_start', 'before_start', 'before_end', 'equals_start',
                    'equals_end', 'not_after_start'}
DATE_RELATIONS = {'not_after', 'not_before', 'same', 'before', 'after'}

def check_field(where, record, name, of=None):
    """A field of `record`, or `REC.FIELD` of an ancestor of `of` (or of a record found once in the file)."""
    if '.' in name:
        rec, _, fld = name.partition('.')
        if rec not in registers:
            return problem(where, f'unknown record {rec}')
        if rec != '0000' and rec not in ancestors(of or record) and rec not in ONCE:
            problem(where, f'{rec} is neither an ancestor of {of or record} nor a record found once in the file')
        if fld not in fields[rec]:
            problem(where, f'{rec} has no field {fld}')
    elif name not in fields[record]:
        problem(where, f'{record} has no field {name}')


def check_condition(where, record, cond):
    if not cond:
        return
    for term in cond.split(' & '):
        m = re.fullmatch(r'(!?)has:([0-9A-Z]{4})', term)
        if m:
            if m.group(2) not in children(record):
                problem(where, f'{m.group(2)} is not a child of {record}')
            continue
        m = re.fullmatch(r'([0-9A-Z]{4}\.)?([A-Za-z0-9_]+)(!=|=|~)(.*)', term)
        if not m:
            problem(where, f'bad condition term "{term}"')
            continue
        check_field(where, record, (m.group(1) or '') + m.group(2))
        if m.group(3) == '~':
            try:
                re.compile(m.group(4))
            except re.error as e:
                problem(where, f'bad expression in "{term}": {e}')
        elif m.group(4) and not all(re.fullmatch(r'[0-9A-Za-z-]+', v) for v in m.group(4).split('|')):
            problem(where, f'bad value list in "{term}"')


TABLE = re.compile(r'([0-9A-Z]{4})\.([A-Za-z0-9_]+(?:\+[A-Za-z0-9_]+)*)(?:\[(.*)\])?')


def alternatives(text):
    """Splits at the | that separate alternatives; a | inside [...] belongs to a condition."""
    out, depth, cur = [], 0, ''
    for ch in text:
        depth += ch == '['
        depth -= ch == ']'
        if ch == '|' and depth == 0:
            out.append(cur)
            cur = ''
        else:
            cur += ch
    return out + [cur]


def check_table(where, text):
    """Returns the base table name (REC.FIELD or REC.F1+F2) or None."""
    m = TABLE.fullmatch(text)
    if not m:
        problem(where, f'bad table "{text}"')
        return None
    rec, flds, cond = m.groups()
    if rec not in registers:
        problem(where, f'unknown record {rec}')
        return None
    for f in flds.split('+'):
        if f not in fields[rec]:
            problem(where, f'{rec} has no field {f}')
    if cond is not None:
        check_condition(where, rec, cond)
    return f'{rec}.{flds}'


def check_key(where, record, target):
    parts = target.split()
    if not parts:
        return problem(where, 'empty key parts')
    for p in parts:
        m = re.fullmatch(r'(dv|uf|cnpj|cnpj14)(?:@([A-Z_0-9]+))?|(mod|ser|num|aamm)=([A-Za-z_0-9]+)', p)
        if not m:
            problem(where, f'bad key part "{p}"')
        elif m.group(2):
            if m.group(1) not in ('uf', 'cnpj'):
                problem(where, f'"{p}": only uf and cnpj take a participant field')
            check_field(where, record, m.group(2))
        elif m.group(4):
            check_field(where, record, m.group(4))


def check_period(where, record, target):
    m = re.fullmatch(r'([a-z_]+)(?::(.+))?', target)
    if not m:
        return problem(where, f'bad period target "{target}"')
    rel, ref = m.groups()
    if rel in PERIOD_RELATIONS:
        if ref and (ref not in registers or ref not in ancestors(record) or
                    not {'DT_INI', 'DT_FIN'} <= fields[ref].keys()):
            problem(where, f'"{ref}" is not an ancestor of {record} with DT_INI and DT_FIN')
    elif rel in DATE_RELATIONS:
        if not ref:
            problem(where, f'"{rel}" needs a field or a date')
        elif re.fullmatch(r'\d{8}', ref):
            pass
        else:
            mm = re.fullmatch(r'([0-9A-Z]{4}\.)?([A-Za-z_0-9]+)(-\d+m)?', ref)
            if not mm:
                problem(where, f'bad date reference "{ref}"')
            else:
                check_field(where, record, (mm.group(1) or '') + mm.group(2))
    else:
        problem(where, f'unknown period relation "{rel}"')


# ---- the guide's statement ids
guide = guide_statements(sys.argv)

# ---- the rules
rules, checked = catalogue(RULES, COLUMNS, 'rules', guide)
declared = collections.defaultdict(list)
for r in rules:
    if r['kind'] == 'declares':
        declared[r['target']].append(r)

for where, r in checked:
    kind, record = r['kind'], r['record']
    if kind not in KINDS:
        problem(where, f'unknown kind "{kind}"')
        continue
    if record not in registers:
        problem(where, f'unknown record "{record}"')
        continue
    for f in r['field'].split():
        check_field(where, record, f)
    if kind in ('requires', 'forbids') and r['field']:
        problem(where, 'requires/forbids take no field')
    if kind not in ('requires', 'forbids') and not r['field']:
        problem(where, 'field missing')
    if r['scope'] not in SCOPES[kind]:
        problem(where, f'scope "{r["scope"]}" not allowed for {kind}')
    if r['severity'] not in ('error', 'warning'):
        problem(where, f'bad severity "{r["severity"]}"')
    if r['match'] not in ('', 'caseless') or (r['match'] and kind != 'declares'):
        problem(where, f'match "{r["match"]}": empty, or caseless on a declares row')
    if r['when'] not in WHENS[kind]:
        problem(where, f'when "{r["when"]}" not allowed for {kind}')
    check_versions(where, r['versions'])
    check_condition(where, record, r['condition'])
    target = r['target']
    if kind == 'declares':
        if target != record + '.' + '+'.join(r['field'].split()):
            problem(where, f'a declared table is named after its record and field(s), not "{target}"')
        if len(declared[target]) > 1 and not r['condition']:
            problem(where, f'table {target} declared twice')
    elif kind in ('refers', 'unused'):
        alts = alternatives(target)
        if kind == 'unused' and len(alts) > 1:
            problem(where, 'unused names one table')
        for alt in alts:
            if kind == 'refers' and alt.startswith('ext:'):
                if not re.fullmatch(r'ext:[0-9.]+', alt):
                    problem(where, f'bad external table "{alt}"')
                continue
            base_table = check_table(where, alt)
            if base_table and base_table not in declared:
                problem(where, f'no declares row for table {base_table}')
            if base_table and len(base_table.split('.', 1)[1].split('+')) != len(r['field'].split()):
                problem(where, 'the table has another number of fields than the row')
    elif kind == 'unique':
        if target:
            problem(where, 'unique takes no target')
    elif kind == 'key':
        check_key(where, record, target)
    elif kind == 'period':
        check_period(where, record, target)
    elif kind in ('requires', 'forbids'):
        if target == '*':
            if r['scope'] != 'block' or registers[record]['level'] != '1':
                problem(where, '"*" is for a block opening record with scope block')
        else:
            for alt in alternatives(target):
                m = re.fullmatch(r'([0-9A-Z]{4})(?:\[(.*)\])?', alt)
                if not m or m.group(1) not in registers:
                    problem(where, f'bad record "{alt}"')
                    continue
                if m.group(2):
                    check_condition(where, m.group(1), m.group(2))
                if r['scope'] == 'parent' and m.group(1) not in children(record):
                    problem(where, f'{m.group(1)} is not a child of {record}')
                if r['scope'] == 'block' and registers[m.group(1)]['block'] != registers[record]['block']:
                    problem(where, f'{m.group(1)} is not in the block of {record}')
    if not r['message'] or re.match(r'[A-ZÀ-Ý][a-zà-ý]', r['message']):
        problem(where, 'the message starts in lower case (or with an abbreviation)')
    if len(r['message']) > 140:
        problem(where, 'message longer than 140 characters')

# unused tables and refers that feed them
for r in rules:
    if r['kind'] == 'unused' and not any(x['kind'] == 'refers' and
                                         any(a.split('[')[0] == r['target'] for a in alternatives(x['target']))
                                         for x in rules):
        problem(r['id'], f'no refers row uses {r["target"]}')

# every field that holds a code of a block-0 table with an unused row has a refers row: a code used in a
# field without one would be taken for unused
CODE_FIELDS = {'COD_PART': '0150', 'COD_PART_CONSG': '0150', 'COD_PART_RED': '0150', 'COD_PART_ULT_E': '0150',
               'COD_PART_NFE_RET': '0150', 'COD_PART_IP': '0150', 'COD_PART_IT': '0150', 'UNID': '0190',
               'COD_ITEM': '0200', 'COD_ITEM_ORI': '0200', 'COD_ITEM_DEST': '0200', 'COD_ITEM_DES': '0200',
               'COD_NAT': '0400', 'COD_INF': '0450', 'COD_OBS': '0460', 'COD_INF_OBS': '0460'}
referring = {(r['record'], r['field']) for r in rules if r['kind'] == 'refers'}
for r in csv.DictReader(open(os.path.join(HERE, 'efd_icms_ipi_019_fields.csv'), encoding='utf-8')):
    m = re.search(r'(?:campo 02 do|constante do) [Rr]egistro (0\d{3})', r['desc'])
    table = m.group(1) if m else CODE_FIELDS.get(r['name'])
    if table and r['register'] != table and (r['register'], r['name']) not in referring:
        problem(f'{r["register"]} {r["name"]}', f'holds a code of the {table} but no refers row names it')

# ---- the rows left out
rows = read(LEFT)
if rows[0] != ['guide_id', 'why']:
    problem('left', 'header must be guide_id,why')
left = rows[1:]
seen = collections.Counter(r[0] for r in left)
done = {r['id'].split('.')[0] for r in rules}
for n, r in enumerate(left, 2):
    where = f'left line {n} ({r[0] if r else ""})'
    if len(r) != 2 or not r[1]:
        problem(where, 'needs guide_id and why')
        continue
    if seen[r[0]] > 1:
        problem(where, 'guide_id repeated')
    if not ID.fullmatch(r[0]) or (guide is not None and r[0] not in guide):
        problem(where, 'unknown guide_id')
    if r[0] in done:
        problem(where, 'also implemented in the rules file')

# ---- report
print(f'{len(rules)} rules from {len(done)} statements; {len(left)} statements left out')
for kind, n in sorted(collections.Counter(r['kind'] for r in rules).items(), key=lambda x: KINDS.index(x[0])):
    print(f'  {kind:9} {n}')
print('left out, by reason:')
for why, n in collections.Counter(r[1] for r in left if len(r) == 2).most_common():
    print(f'  {n:4}  {why}')
for p in problems:
    print('PROBLEM', p)
sys.exit(1 if problems else 0)
