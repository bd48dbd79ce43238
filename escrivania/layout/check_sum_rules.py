#!/usr/bin/env python3
"""Checks efd_icms_ipi_sum_rules.csv against the layout and the guide's rule statements, and that every
statement of kind sum or formula is in exactly one of the sum rules, the file rules and the rows left out
(efd_icms_ipi_file_rules_left.csv). Run by hand from any directory:

    python3 escrivania/layout/check_sum_rules.py [path/to/guide_rules.csv]

Without the argument the statements are looked up at /work/shared/layout/guide_rules.csv; when that file
is missing, the ids are only checked for their form and completeness is not checked. Parses every
expression and condition in the notation of the README's "Sum rules"; prints the rows per kind, scope and
moment and the sum/formula statements left out per reason; exits 1 on any problem found. Standard library only.
"""
import collections
import csv
import os
import re
import sys

from layout_checks import (HERE, ID, ONCE, catalogue, ancestors, check_versions, children, fields, guide_statements, order,
                           problem, problems, read, registers, versions)

SUMS = os.path.join(HERE, 'efd_icms_ipi_sum_rules.csv')
RULES = os.path.join(HERE, 'efd_icms_ipi_file_rules.csv')
LEFT = os.path.join(HERE, 'efd_icms_ipi_file_rules_left.csv')
COLUMNS = ['id', 'kind', 'record', 'field', 'expression', 'relation', 'condition', 'scope', 'severity', 'when',
           'versions', 'message', 'held', 'note']
KINDS = ['sum', 'formula', 'total', 'relation']
RELATIONS = {'=', '<=', '>=', '<', '>', '!='}
SCOPES = {'', 'children', 'siblings', 'period', 'file'}
WHENS = ['call', 'close', 'block', 'end']
# the record whose DT_INI..DT_FIN is the period of a line under it
PERIOD_RECORDS = {'E100', 'E200', 'E300', 'E500', '1910'}
# the records whose field UF names the UF that uf@ compares with
UF_RECORDS = {'E200', 'E300'}

def descends(record, ancestor):
    return ancestor in ancestors(record)


def children(record):
    return {code for code, r in registers.items() if r['parent'] == record}


def numeric(record, name):
    """A number by the fields file; its type column lost its value in a few rows (D730 VL_ICMS, G140
    VL_ICMS_OP_APLICADO): a field named VL_* is a value whatever that column says."""
    return fields[record][name]['type'].startswith('N') or name.startswith('VL_')


# ---- the notation
TOKEN = re.compile(r'\s*(?:(?P<func>max0|min|sum|count|one|all)\(|(?P<ref>(?:[0-9A-Z]{4}\.)?[A-Z][A-Z0-9_]*)|'
                   r'(?P<num>\d+(?:\.\d+)?)(?![0-9A-Za-z_.])|(?P<op>[-+*/(),]))')
COND_TERM = re.compile(r'([0-9A-Z]{4}\.)?([A-Za-z0-9_]+)(!=|=|~)(.*)')
DATE_TERM = re.compile(r'([0-9A-Z]{4}\.)?([A-Z0-9_]+)(<|>=)([0-9A-Z]{4})\.([A-Z0-9_]+)')
UF_TERM = re.compile(r'(!?)uf@(0000|doc|COD_AJ|([0-9A-Z]{4})\.([A-Z_]+))')


class Context:
    """What the expression or condition is read against: the checked record and, inside [...], the summed one."""

    def __init__(self, where, record, scope, codes=False):
        self.where, self.record, self.scope = where, record, scope
        self.codes = codes        # relation !=: the expression names codes, not numbers
        self.summed = []          # records summed, counted or looked up
        self.uses_uf = False


def check_ref(ctx, name, base, numeric_only=True):
    """FIELD of `base`, or REC.FIELD of an ancestor of `base`, of 0000 or of a record found once in the file."""
    if '.' in name:
        rec, _, fld = name.partition('.')
        if rec not in registers:
            return problem(ctx.where, f'unknown record {rec}')
        if rec != '0000' and rec not in ancestors(base) and rec not in ONCE:
            return problem(ctx.where, f'{rec} is neither an ancestor of {base} nor a record found once in the file')
        if fld not in fields[rec]:
            return problem(ctx.where, f'{rec} has no field {fld}')
        if numeric_only and not numeric(rec, fld):
            problem(ctx.where, f'{name} is not a number')
    else:
        if name not in fields[base]:
            return problem(ctx.where, f'{base} has no field {name}')
        if numeric_only and not numeric(base, name):
            problem(ctx.where, f'{base}.{name} is not a number')


def check_condition(ctx, base, cond, inner):
    """Terms joined by ' & '. `base` is the record the terms are read on; `inner`: inside [...] of a sum."""
    if not cond:
        return
    for term in cond.split(' & '):
        if not term:
            problem(ctx.where, f'empty term in "{cond}"')
            continue
        m = re.fullmatch(r'(?:([0-9A-Z]{4})\.)?(!?)has:([0-9A-Z]{4})', term)
        if m:
            owner = m.group(1) or base
            if m.group(1) and m.group(1) not in ancestors(base):
                problem(ctx.where, f'{m.group(1)} is not an ancestor of {base}')
            if m.group(3) not in children(owner):
                problem(ctx.where, f'{m.group(3)} is not a child of {owner}')
            continue
        if term.startswith('match='):
            if not inner:
                problem(ctx.where, 'match= is only for the lines of a sum, count or one')
            names = term[len('match='):].split()
            if not names:
                problem(ctx.where, 'match= without fields')
            for name in names:
                if name not in fields[base]:
                    problem(ctx.where, f'match: {base} has no field {name}')
                if name not in fields[ctx.record]:
                    problem(ctx.where, f'match: {ctx.record} has no field {name}')
            continue
        m = UF_TERM.fullmatch(term)
        if m:
            ctx.uses_uf = True
            if m.group(3):
                rec, fld = m.group(3), m.group(4)
                if rec != base and rec not in ancestors(base):
                    problem(ctx.where, f'uf@: {rec} is not {base} nor an ancestor of it')
                elif fld not in fields[rec]:
                    problem(ctx.where, f'uf@: {rec} has no field {fld}')
                elif not (fld in ('UF', 'COD_UF', 'COD_PART') or fld.startswith('COD_MUN')):
                    problem(ctx.where, f'uf@: {rec}.{fld} names no UF, participant or municipality')
            elif m.group(2) == 'COD_AJ' and 'COD_AJ' not in fields[base]:
                problem(ctx.where, f'uf@COD_AJ: {base} has no COD_AJ')
            elif m.group(2) == 'doc' and not inner:
                problem(ctx.where, 'uf@doc is only for the lines of a sum')
            continue
        m = DATE_TERM.fullmatch(term)
        if m:
            check_ref(ctx, (m.group(1) or '') + m.group(2), base, numeric_only=False)
            name = (m.group(1) or '') + m.group(2)
            ref = f'{m.group(4)}.{m.group(5)}'
            check_ref(ctx, ref, base, numeric_only=False)
            if not (name.split('.')[-1].startswith('DT_') and m.group(5).startswith('DT_')):
                problem(ctx.where, f'"{term}": < and >= compare dates')
            continue
        m = COND_TERM.fullmatch(term)
        if not m:
            problem(ctx.where, f'bad condition term "{term}"')
            continue
        check_ref(ctx, (m.group(1) or '') + m.group(2), base, numeric_only=False)
        if m.group(3) == '~':
            try:
                re.compile(m.group(4))
            except re.error as e:
                problem(ctx.where, f'bad expression in "{term}": {e}')
        elif m.group(4) and not all(re.fullmatch(r'[0-9A-Za-z-]+', v) for v in m.group(4).split('|')):
            problem(ctx.where, f'bad value list in "{term}"')


def split_bracket(text):
    """'REC.F[COND]' -> ('REC.F', 'COND'); brackets may hold parentheses and |."""
    if text.endswith(']'):
        i = text.index('[')
        return text[:i], text[i + 1:-1]
    return text, None


class Parser:
    def __init__(self, ctx, text):
        self.ctx, self.text, self.pos = ctx, text, 0

    def fail(self, what):
        raise ValueError(f'{what} at {self.pos} in "{self.text}"')

    def peek(self):
        m = TOKEN.match(self.text, self.pos)
        return m

    def take(self, op=None):
        m = self.peek()
        if not m:
            self.fail('unexpected text')
        if op is not None and m.group('op') != op:
            self.fail(f'"{op}" expected')
        self.pos = m.end()
        return m

    def at_end(self):
        return self.text[self.pos:].strip() == ''

    def expression(self):
        self.product()
        while not self.at_end():
            m = self.peek()
            if m and m.group('op') in ('+', '-'):
                if self.text[m.start():m.end()] != f' {m.group("op")}' or self.text[m.end():m.end() + 1] != ' ':
                    self.fail('+ and - stand between spaces')
                self.take()
                self.product()
            else:
                break

    def product(self):
        self.factor()
        while not self.at_end():
            m = self.peek()
            if m and m.group('op') in ('*', '/'):
                self.take()
                self.factor()
            else:
                break

    def argument(self):
        """The text up to the matching ')', for sum/count/one/all."""
        depth, start = 1, self.pos
        while self.pos < len(self.text):
            ch = self.text[self.pos]
            depth += ch in '(['
            depth -= ch in ')]'
            self.pos += 1
            if depth == 0:
                return self.text[start:self.pos - 1]
        self.fail('unclosed (')

    def factor(self):
        m = self.take()
        if m.group('num'):
            return
        if m.group('op') == '(':
            self.expression()
            self.take(')')
            return
        if m.group('op') == '-':
            self.fail('a leading minus: write 0 - X')
        if m.group('ref'):
            check_ref(self.ctx, m.group('ref'), self.ctx.record, numeric_only=not self.ctx.codes)
            return
        func = m.group('func')
        if func == 'max0':
            self.expression()
            self.take(')')
        elif func == 'min':
            self.expression()
            self.take(',')
            self.expression()
            self.take(')')
        elif func in ('sum', 'count', 'one', 'all'):
            self.lines(func, self.argument())
        else:
            self.fail('unexpected token')

    def lines(self, func, arg):
        ctx = self.ctx
        head, cond = split_bracket(arg)
        if func == 'count':
            m = re.fullmatch(r'([0-9A-Z]{4})', head)
        else:
            m = re.fullmatch(r'([0-9A-Z]{4})\.([A-Z][A-Z0-9_]*)(?:\*([A-Z][A-Z0-9_]*))?', head)
        if not m:
            return problem(ctx.where, f'bad {func}({arg})')
        rec = m.group(1)
        if rec not in registers:
            return problem(ctx.where, f'unknown record {rec}')
        if func != 'count':
            for name in filter(None, m.groups()[1:]):
                if name not in fields[rec]:
                    problem(ctx.where, f'{rec} has no field {name}')
                elif func != 'all' and not numeric(rec, name):
                    problem(ctx.where, f'{rec}.{name} is not a number')
            if m.group(3) and func != 'sum':
                problem(ctx.where, 'a product of two fields is only for sum')
        if func == 'one' and (not cond or 'match=' not in cond):
            problem(ctx.where, 'one() needs a match= that names the line')
        ctx.summed.append(rec)
        check_condition(ctx, rec, cond, inner=True)
        # where the lines come from
        record, scope = ctx.record, ctx.scope
        if scope == '':
            problem(ctx.where, f'{func}() needs a scope')
        elif scope == 'children' and not descends(rec, record):
            problem(ctx.where, f'{rec} is not under {record} (scope children)')
        elif scope == 'siblings':
            parent = registers[record]['parent']
            if rec == record or descends(rec, record) or not descends(rec, parent):
                problem(ctx.where, f'{rec} is not under the parent {parent} of {record} (scope siblings)')
        elif scope == 'period':
            if not any(a in PERIOD_RECORDS for a in ancestors(record)):
                problem(ctx.where, f'{record} is under no period record (scope period)')


def check_expression(ctx, text):
    p = Parser(ctx, text)
    try:
        p.expression()
        if not p.at_end():
            p.fail('text after the expression')
    except ValueError as e:
        problem(ctx.where, f'expression: {e}')


def earliest(record, summed, scope):
    """The earliest moment at which every line the row reads is known."""
    moment = 'call'
    for rec in summed:
        if descends(rec, record):
            need = 'close'                      # the line's own children come after it
        elif order[rec] < order[record] and not descends(record, rec):
            need = 'call'                       # written before the checked line
        elif registers[rec]['block'] == registers[record]['block']:
            need = 'block'                      # later in the same block
        else:
            need = 'end'
        if scope == 'period' and descends(rec, next(a for a in ancestors(record) if a in PERIOD_RECORDS)) \
                and not descends(rec, record) and order[rec] > order[record]:
            need = 'block'
        moment = max(moment, need, key=WHENS.index)
    return moment


# ---- the guide's statements
guide = guide_statements(sys.argv)

# ---- the sum rules
sums, checked = catalogue(SUMS, COLUMNS, 'sums', guide)
bases = collections.Counter(r['id'].partition('.')[0] for r in sums)
for where, r in checked:
    base, _, suffix = r['id'].partition('.')
    if not suffix and bases[base] > 1:
        problem(where, 'a statement with several rows takes .a, .b, ... on each')
    kind, record, field, expr = r['kind'], r['record'], r['field'], r['expression']
    if kind not in KINDS:
        problem(where, f'unknown kind "{kind}"')
        continue
    if record not in registers:
        problem(where, f'unknown record "{record}"')
        continue
    if field not in fields[record]:
        problem(where, f'{record} has no field "{field}"')
        continue
    rel = r['relation']
    if rel not in RELATIONS:
        problem(where, f'unknown relation "{rel}"')
    elif (kind == 'relation') != (rel != '='):
        problem(where, 'kind relation goes with a relation other than =, and only it')
    if rel != '!=' and not numeric(record, field):
        problem(where, f'{record}.{field} is not a number (only != compares codes)')
    if r['scope'] not in SCOPES:
        problem(where, f'unknown scope "{r["scope"]}"')
    if r['when'] not in WHENS:
        problem(where, f'unknown moment "{r["when"]}"')
    if r['severity'] not in ('error', 'warning'):
        problem(where, f'bad severity "{r["severity"]}"')
    check_versions(where, r['versions'])
    ctx = Context(where, record, r['scope'], codes=rel == '!=')
    check_condition(ctx, record, r['condition'], inner=False)
    check_expression(ctx, expr)
    funcs = set(re.findall(r'\b(sum|count|one|all)\(', expr))
    if kind == 'sum' and 'sum' not in funcs:
        problem(where, 'a sum row sums lines: sum(...)')
    if kind == 'total' and funcs != {'count'}:
        problem(where, 'a total row counts lines: count(...) only')
    if kind == 'formula' and funcs - {'one'}:
        problem(where, 'a formula reads its own line and single lines: no sum, count or all')
    if 'all' in funcs and (rel != '!=' or not re.fullmatch(r'all\([^()]*\)', expr)):
        problem(where, 'all(...) stands alone with the relation !=')
    if re.search(r'\b(sum|count|all)\(', expr) is None and 'one(' not in expr and r['scope']:
        problem(where, 'a scope without lines to sum or count')
    if ctx.uses_uf and not any(a in UF_RECORDS for a in ancestors(record)):
        problem(where, f'uf@ compares with the UF of an E200 or E300 above {record}')
    if r['scope'] == 'period' and r['when'] == 'call' and any(descends(s, record) for s in ctx.summed):
        problem(where, 'the line\'s own children are known only at close')
    if r['when'] in WHENS and r['scope'] != 'period':
        need = earliest(record, ctx.summed, r['scope'])
        if WHENS.index(r['when']) < WHENS.index(need):
            problem(where, f'when "{r["when"]}" is too early: the lines read are known at "{need}"')
    if r['scope'] == 'period' and r['when'] in WHENS:
        later = [s for s in ctx.summed if order[s] > order[record] and not descends(s, record)
                 and not any(descends(s, a) for a in ancestors(record) if a in PERIOD_RECORDS)]
        if later and WHENS.index(r['when']) < WHENS.index('end'):
            problem(where, f'{", ".join(later)} come after {record}: known at "end"')
    if not r['message'] or re.match(r'[A-ZÀ-Ý][a-zà-ý]', r['message']):
        problem(where, 'the message starts in lower case (or with an abbreviation)')
    if len(r['message']) > 140:
        problem(where, 'message longer than 140 characters')
    if not r['note']:
        problem(where, 'note missing')
    if guide is not None and base in guide and r['severity'] == 'warning':
        text = guide[base]['text'].lower()
        if 'advertência' not in text and 'em princípio' not in text:
            problem(where, 'warning where the statement says neither "advertência" nor "em princípio"')

# ---- completeness: every sum/formula statement in exactly one of the three files
file_rules = {r['id'].partition('.')[0] for r in csv.DictReader(open(RULES, encoding='utf-8'))}
left_rows = read(LEFT)
left = {}
for r in left_rows[1:]:
    if len(r) == 2:
        left[r[0]] = r[1]
in_sums = set(bases)
for gid in in_sums & set(left):
    problem(gid, 'both in the sum rules and in the rows left out')
for gid in in_sums & file_rules:
    problem(gid, 'both in the sum rules and in the file rules')
if guide is not None:
    for gid, g in guide.items():
        if g['kind'] not in ('sum', 'formula'):
            continue
        places = (gid in in_sums) + (gid in file_rules) + (gid in left)
        if places != 1:
            problem(gid, f'a {g["kind"]} statement must be in exactly one of the three files (found in {places})')
    for gid, why in left.items():
        if why in ('soma (depois)', 'fórmula (depois)'):
            problem(gid, f'still waiting ("{why}"): a row of the sum rules or another reason')

# ---- report
print(f'{len(sums)} sum rules from {len(in_sums)} statements')
for kind in KINDS:
    print(f'  {kind:9} {sum(1 for r in sums if r["kind"] == kind)}')
print('by scope: ' + ', '.join(f'{s or "none"} {n}' for s, n in sorted(collections.Counter(r['scope'] for r in sums).items())))
print('by moment: ' + ', '.join(f'{w} {n}' for w, n in sorted(collections.Counter(r['when'] for r in sums).items(),
                                                            key=lambda x: WHENS.index(x[0]) if x[0] in WHENS else 9)))
print('severity: ' + ', '.join(f'{s} {n}' for s, n in sorted(collections.Counter(r['severity'] for r in sums).items())))
if guide is not None:
    sf_left = {gid: why for gid, why in left.items() if gid in guide and guide[gid]['kind'] in ('sum', 'formula')}
    print(f'sum/formula statements left out: {len(sf_left)}')
    for why, n in collections.Counter(sf_left.values()).most_common():
        print(f'  {n:4}  {why}')
for p in problems:
    print('PROBLEM', p)
sys.exit(1 if problems else 0)
