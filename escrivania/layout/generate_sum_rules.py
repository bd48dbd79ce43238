#!/usr/bin/env python3
"""Generates sum_rules_tables.h, the sums and formulas the library checks, from efd_icms_ipi_sum_rules.csv
and the layout's records and fields.

Usage: generate_sum_rules.py --registers R --fields F --history H --rules C --output OUT

Applied: a field against an expression of fields of its own line (scope empty, judged at the call), a
field against sums or counts of the lines under it (scope children, judged when its children are known),
and against sums of lines written before it (scopes siblings, period and file: gathered as the lines come,
apart by the values of match=), with conditions on the line, on the summed lines, on their ancestors and
0000, fields compared with fields (dates in time), `has:` on the line's children and `REC.has:` on an
ancestor's. A row of scope period is judged when its period record (E100, E500, 1910...) covers the
file's whole period: every document of the file is then one of its period. Fields are named as in the record's current form; the generator turns names into positions
(after REG), expressions into steps for a stack (postfix) and conditions into tests, and stops the build
on anything it cannot read. A row in a scope or notation the library does not apply yet is left out, with
its reason, in a comment at the head of the output (and counted on the standard output): a row is never
applied in part, nor without its condition. The few rows that validated files break by small
differences of rounding or measure are held back the same way: the catalogue's column `held` gives the
evidence. The
decimals of each field come from the layout tables the library already has, not from here.
"""
import argparse
import collections
import re
import sys

from rule_notation import Layout, read_csv, value_test

KINDS = {"sum": "Sum", "formula": "Formula", "total": "Total", "relation": "Relation"}
RELATIONS = {"=": "Equal", "!=": "NotEqual", "<": "Less", "<=": "LessOrEqual", ">": "Greater",
             ">=": "GreaterOrEqual"}
TOKEN = re.compile(r"\s*(?:(?P<func>max0|min|sum|count|one|all)\(|(?P<ref>(?:[0-9A-Z]{4}\.)?[A-Z][A-Z0-9_]*)|"
                   r"(?P<num>\d+(?:\.\d+)?)(?![0-9A-Za-z_.])|(?P<op>[-+*/(),]))")
# Why a row waits for a later part of the library, by what it reads.
LATER = {
    "block": "julgada no fechamento do bloco: depois",
    "ref": "termo de outro registro na expressão (ancestral, 0000 ou registro único): depois",
    "product": "soma de produtos (REC.F1*F2): depois",
    "text": "!= sobre uma expressão (só campo contra campo): depois",
}
# The records whose DT_INI..DT_FIN is the period of the lines under them: a row of scope period is
# judged when its period record covers the file's whole period, where every document of the file
# is one of its period (the file's extemporaneous documents included, which go to the first).
PERIOD_RECORDS = ("E100", "E200", "E300", "E500", "1910")
# The records whose UF an assessment by UF (E210, E310) is for.
UF_RECORDS = ("E200", "E300")
# The UF of a document, for uf@doc, by the summed record: where it is read, in order (C105's UF when the
# C100 has one, else its participant's; a C500's participant, else its COD_MUN_DEST...). A document
# without participant (an NFC-e to a consumer) is of the company's own state (0000's UF).
DOCUMENT_UF = {
    "C190": [("Uf", "C105", "UF"), ("Participant", "C100", "COD_PART")],
    "C590": [("Participant", "C500", "COD_PART"), ("Municipality", "C500", "COD_MUN_DEST")],
    "C690": [("Municipality", "C600", "COD_MUN")],
    "D590": [("Participant", "D500", "COD_PART")],
    "D690": [("Municipality", "D600", "COD_MUN")],
}
MAX_KEYS = 4
MAX_COLUMNS = 16
HELD_GROUP = "contrariada por arquivo real (diferença de arredondamento ou de medida)"
MAX_RULES_PER_RECORD = 64
MAX_SLOTS = 64


class Skip(Exception):
    """A row the library does not apply yet: the reason, and the group it is counted in."""

    def __init__(self, why, group=None):
        super().__init__(why)
        self.group = group or why


def fail(message):
    sys.exit(f"generate_sum_rules.py: {message}")


def cstr(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def split_terms(text):
    """The terms of a condition joined by ' & '."""
    return [t.strip() for t in text.split(" & ")] if text.strip() else []


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--registers", required=True)
    p.add_argument("--fields", required=True)
    p.add_argument("--history", required=True)
    p.add_argument("--rules", required=True)
    p.add_argument("--output", required=True)
    a = p.parse_args()

    layout = Layout(a.registers, a.fields, a.history, fail)
    registers, index, parent_of, types = layout.registers, layout.index, layout.parent_of, layout.types
    position, ancestors = layout.position, layout.ancestors

    # A test: (op, record, field, has bit, values, regex, other record, other field, relation, dates)
    tests = []
    regexes = []
    has_bits = []  # the records that has: tests name, by bit

    def reader(reg, owner, what):
        """The record a test of a line of `reg` reads `owner` on: -1 the line itself, else the ancestor or 0000."""
        if owner is None or owner == reg:
            return -1
        if owner not in index:
            fail(f"{what}: unknown record {owner}")
        if owner != "0000" and owner not in ancestors(reg):
            fail(f"{what}: {owner} is neither an ancestor of {reg} nor 0000")
        return index[owner]

    def conditions(reg, text, what, on_checked_line, keys=None):
        """The tests of a condition read on a line of `reg` (its fields, its ancestors', 0000's). `on_checked_line`:
        the condition of the checked line, which may test its children (has:), decided when they are known.
        `keys`, for the lines a sum gathers: where the names of match= go."""
        made = []
        for term in split_terms(text):
            if term.startswith("match="):
                if keys is None:
                    fail(f"{what}: match= outside a sum")
                keys.extend(term[len("match="):].split())
                continue
            m = re.fullmatch(r"(!?)uf@(.+)", term)
            if m:
                if keys is not None and not m.group(1):
                    keys.append(("uf", m.group(2)))  # the summed line's UF among its key
                    continue
                # On the checked line: the UF of 0000 is (is not) its E200's or E300's.
                holder = uf_record(reg)
                if keys is not None or m.group(2) != "0000" or holder is None:
                    fail(f"{what}: {term} where it cannot be read")
                made.append(("Compare", index[holder], position(holder, "UF", what), -1, "", -1, index["0000"],
                             position("0000", "UF", what), "NotEqual" if m.group(1) else "Equal", False))
                continue
            m = re.fullmatch(r"(\w{4})\.(!?)has:(\w{4})", term)
            if m:
                owner, child = m.group(1), m.group(3)
                if owner not in index or child not in index or owner not in ancestors(child):
                    fail(f"{what}: {child} is not under {owner}")
                if owner != reg and owner not in ancestors(reg):
                    fail(f"{what}: {owner} is not an ancestor of {reg}")
                # Known when the line is written: the ancestor's children before it are all there is.
                made.append(("AncestorHasNot" if m.group(2) else "AncestorHas", index[owner], 0, -1, "", -1,
                             index[child], 0, "Equal", False))
                continue
            m = re.fullmatch(r"(!?)has:(\w{4})", term)
            if m:
                child = m.group(2)
                if child not in index or reg not in ancestors(child):
                    fail(f"{what}: {child} is not under {reg}")
                if not on_checked_line:
                    fail(f"{what}: has: inside a sum ({term})")
                if child not in has_bits:
                    has_bits.append(child)
                made.append(("HasNot" if m.group(1) else "Has", -1, 0, has_bits.index(child), "", -1, -1, 0, "Equal",
                             False))
                continue
            m = re.fullmatch(r"(?:(\w{4})\.)?(\w+)(<=|>=|!=|<|>|=)(\w{4})\.(\w+)", term)
            if m:
                # A field against another: dates in time, anything else as text.
                left, right = m.group(1) or reg, m.group(4)
                first_record, other_record = reader(reg, left, what), reader(reg, right, what)
                dates = m.group(2).startswith("DT_") and m.group(5).startswith("DT_")
                if m.group(3) not in ("=", "!=") and not dates:
                    fail(f"{what}: {m.group(3)} between fields that are not dates ({term})")
                made.append(("Compare", first_record, position(left, m.group(2), what), -1, "", -1, other_record,
                             position(right, m.group(5), what), RELATIONS[m.group(3)], dates))
                continue
            test = value_test(term, regexes, lambda why: fail(f"{what}: {why}"))
            if not test:
                fail(f"{what}: bad condition {term!r}")
            other, name, op, values, regex = test
            made.append((op, reader(reg, other, what), position(other or reg, name, what), -1, values, regex, -1, 0,
                         "Equal", False))
        return made

    def uf_record(reg):
        """The record whose UF a line of `reg` is assessed for: its E200 or E300."""
        return next((p for p in [reg] + ancestors(reg) if p in UF_RECORDS), None)

    def uf_sources(summed, ref, what):
        """Where the UF of a summed line named by uf@REF comes from: one or two (kind, record, field), the
        second when the first is missing; record -1 is the summed line itself."""
        def at(rec, name):
            if rec != summed and rec != "0000" and rec not in ancestors(summed) and \
                    parent_of.get(rec) not in ancestors(summed):
                fail(f"{what}: uf@ reads {rec}, which is not beside or above {summed}")
            return -1 if rec == summed else index[rec], position(rec, name, what)
        if ref == "0000":
            return [("Uf",) + at("0000", "UF")]
        if ref == "COD_AJ":
            return [("Adjustment",) + at(summed, "COD_AJ")]
        if ref == "doc":
            if summed not in DOCUMENT_UF:
                fail(f"{what}: no UF of the document of {summed}")
            return [(kind,) + at(rec, name) for kind, rec, name in DOCUMENT_UF[summed]]
        m = re.fullmatch(r"(\w{4})\.(\w+)", ref)
        if not m:
            fail(f"{what}: uf@{ref}")
        rec, name = m.groups()
        kind = "Participant" if name == "COD_PART" else "Municipality" if name.startswith("COD_MUN") else \
            "Uf" if name == "UF" else None
        if kind is None:
            fail(f"{what}: uf@{ref}")
        return [(kind,) + at(rec, name)]

    def add_tests(made):
        first = len(tests)
        tests.extend(made)
        return first, len(made)


    terms = []  # (record, field, count, first test, test count, rule, slot)
    # Sums of lines written before the checked one: (record, scope record or -1, tests, key fields of the
    # summed line, key fields of the checked line, field, count).
    gathered = []
    steps = []  # (op, field, term, slot, constant, decimals)

    class Expression:
        """Reads an expression of the checked record `reg` into postfix steps."""

        def __init__(self, reg, text, what, scope, rule, slots, checked=None):
            self.reg, self.text, self.what, self.scope = reg, text, what, scope
            self.checked = checked  # the checked field, which all() compares
            self.rule, self.slots = rule, slots  # slots: the next free slot of the line, or None at the call
            self.pos = 0
            self.made = []
            self.rounded = False  # a product or a division: rounded to the checked field's decimals
            self.reads_lines = False
            # Judged at the block's closing: the checked line and every record named are read from their
            # last lines (a record once in the file, written after the checked one, and absent as zero).
            self.at_block = False

        def bad(self, why):
            fail(f"{self.what}: {why} at {self.pos} in {self.text!r}")

        def peek(self):
            return TOKEN.match(self.text, self.pos)

        def take(self, op=None):
            m = self.peek()
            if not m:
                self.bad("unexpected text")
            if op is not None and m.group("op") != op:
                self.bad(f"{op!r} expected")
            self.pos = m.end()
            return m

        def at_end(self):
            return self.text[self.pos:].strip() == ""

        def slot(self):
            if self.slots is None:
                return 0
            s = self.slots[0]
            self.slots[0] += 1
            return s

        def expression(self):
            self.product()
            while not self.at_end():
                m = self.peek()
                if not m or m.group("op") not in ("+", "-"):
                    break
                self.take()
                self.product()
                self.made.append(("Add" if m.group("op") == "+" else "Subtract", 0, 0, 0, 0, 0))

        def product(self):
            self.factor()
            while not self.at_end():
                m = self.peek()
                if not m or m.group("op") not in ("*", "/"):
                    break
                self.take()
                self.factor()
                self.rounded = True
                self.made.append(("Multiply" if m.group("op") == "*" else "Divide", 0, 0, 0, 0, 0))

        def argument(self):
            """The text up to the matching ')', brackets of conditions (and their classes) included."""
            depth, start = 1, self.pos
            while self.pos < len(self.text):
                ch = self.text[self.pos]
                depth += ch in "(["
                depth -= ch in ")]"
                self.pos += 1
                if depth == 0:
                    return self.text[start:self.pos - 1]
            self.bad("unclosed (")

        def factor(self):
            m = self.take()
            if m.group("num"):
                whole, _, fraction = m.group("num").partition(".")
                self.made.append(("Constant", 0, 0, 0, int(whole + fraction), len(fraction)))
                return
            if m.group("op") == "(":
                self.expression()
                self.take(")")
                return
            if m.group("ref"):
                owner, _, name = m.group("ref").rpartition(".")
                if owner and owner not in index:
                    fail(f"{self.what}: unknown record {owner}")
                elsewhere = bool(owner) and owner != "0000" and owner not in ancestors(self.reg)
                if elsewhere and not self.at_block:
                    raise Skip(LATER["ref"])  # a record once in the file, or later in it
                record = index[owner or self.reg] if self.at_block else index[owner] if owner else -1
                self.made.append(("Field", position(owner or self.reg, name, self.what), 0, self.slot(), 0, 0, record,
                                  elsewhere))
                return
            func = m.group("func")
            if func == "max0":
                self.expression()
                self.take(")")
                self.made.append(("Max0", 0, 0, 0, 0, 0))
            elif func == "min":
                self.expression()
                self.take(",")
                self.expression()
                self.take(")")
                self.made.append(("Min", 0, 0, 0, 0, 0))
            elif func == "all":
                self.every(self.argument())
            elif func == "one":
                self.one(self.argument())
            elif func in ("sum", "count"):
                self.lines(func, self.argument())
            else:
                self.bad("unexpected token")

        def every(self, arg):
            """all(REC.FIELD), with != only: the lines of REC in scope whose FIELD is the checked field's
            value, counted; the row holds when there is none."""
            m = re.fullmatch(r"(\w{4})\.(\w+)", arg)
            if not m or self.scope != "siblings" or self.slots is not None or self.checked is None:
                self.bad(f"bad all({arg})")
            summed, name = m.groups()
            scope = parent_of[self.reg]
            if summed not in index or scope not in ancestors(summed) or self.reg in ancestors(summed):
                fail(f"{self.what}: {summed} is not under {scope}, beside {self.reg}")
            kind = "Number" if types.get((summed, name)) == "N" else "Value"
            key_summed = ((kind, -1, position(summed, name, self.what), "None", -1, 0),)
            key_checked = ((kind, -1, position(self.reg, self.checked, self.what), "None", -1, 0),)
            gathered.append((index[summed], index[scope], (), key_summed, key_checked, 0, True))
            self.made.append(("Gathered", 0, len(gathered) - 1, 0, 0, 0))

        def one(self, arg):
            """one(REC.FIELD[match=...]): FIELD of the line of REC whose key is the checked line's; judged
            only when there is exactly one such line (its sum, and their count)."""
            if self.slots is not None:
                self.bad("one() in a row judged at the close")
            before = len(gathered)
            self.lines("sum", arg)
            if len(gathered) != before + 1 or not gathered[-1][3]:
                self.bad(f"bad one({arg})")
            rec, scope, made, key_summed, key_checked, _, _ = gathered[-1]
            gathered.append((rec, scope, made, key_summed, key_checked, 0, True))
            op, fld, term, slot, const, dec = self.made.pop()
            self.made.append(("One", fld, term, slot, len(gathered) - 1, dec))

        def lines(self, func, arg):
            head, cond = arg, ""
            if arg.endswith("]"):
                at = arg.index("[")
                head, cond = arg[:at], arg[at + 1:-1]
            if func == "count":
                m = re.fullmatch(r"(\w{4})", head)
            else:
                m = re.fullmatch(r"(\w{4})\.(\w+)(\*\w+)?", head)
            if not m:
                self.bad(f"bad {func}({arg})")
            summed = m.group(1)
            if summed not in index:
                fail(f"{self.what}: unknown record {summed}")
            if func == "sum" and m.group(3):
                raise Skip(LATER["product"])
            field = position(summed, m.group(2), self.what) if func == "sum" else 0
            under = self.reg in ancestors(summed)
            if self.scope == "children" or (self.scope == "period" and under):
                # The lines under the checked line: summed as they come, judged when they are all known.
                if not under:
                    fail(f"{self.what}: {summed} is not under {self.reg}")
                first, count = add_tests(conditions(summed, cond, self.what, False))
                terms.append((index[summed], field, func == "count", first, count, self.rule, self.slot()))
                self.reads_lines = True
                self.made.append(("Count" if func == "count" else "Sum", 0, len(terms) - 1, 0, 0, 0))
                return
            # Lines written before the checked one, gathered as they come: under its parent's line
            # (siblings) or in the whole file (period, file).
            if self.scope == "siblings":
                scope = parent_of[self.reg]
                if under or summed == self.reg or scope not in ancestors(summed):
                    fail(f"{self.what}: {summed} is not under {scope}, beside {self.reg}")
                scope = index[scope]
            elif self.scope in ("period", "file"):
                scope = -1
            else:
                fail(f"{self.what}: {func}() without a scope")
            keys = []
            made = conditions(summed, cond, self.what, False, keys)
            if len(keys) > MAX_KEYS:
                fail(f"{self.what}: more than {MAX_KEYS} fields in match=")
            key_summed, key_checked = [], []
            for k in keys:
                if isinstance(k, tuple):  # uf@: the summed line's UF against its E200's or E300's
                    holder = uf_record(self.reg)
                    if holder is None:
                        fail(f"{self.what}: uf@ on {self.reg}, under no E200 or E300")
                    sources = uf_sources(summed, k[1], self.what)
                    key_summed.append(tuple(sources[0]) + (tuple(sources[1]) if len(sources) > 1 else ("None", -1, 0)))
                    key_checked.append(("Uf", index[holder], position(holder, "UF", self.what), "None", -1, 0))
                else:
                    kind = "Number" if types.get((summed, k)) == "N" else "Value"
                    key_summed.append((kind, -1, position(summed, k, self.what), "None", -1, 0))
                    key_checked.append((kind, -1, position(self.reg, k, self.what), "None", -1, 0))
            key_summed, key_checked = tuple(key_summed), tuple(key_checked)
            if self.slots is not None and any(part[1] < 0 for part in key_checked):
                fail(f"{self.what}: match= in a row judged at the close")
            if self.at_block and key_checked:
                raise Skip(LATER["block"])  # the checked line's key, read when its block closes
            # Read when the row is judged: a row judged at the close (E110 with its E111) gathers lines
            # of earlier blocks, which are the same at its close as at its call; no key can be read then.
            gathered.append((index[summed], scope, tuple(made), key_summed, key_checked, field, func == "count"))
            self.made.append(("Gathered", 0, len(gathered) - 1, 0, 0, 0))

    rows = read_csv(a.rules)
    seen = set()
    rules = []
    skipped = []
    slots_of = collections.Counter()  # by record: the slots its lines' open rules take
    for r in rows:
        what = f"rule {r['id']}"
        if not r["id"] or r["id"] in seen:
            fail(f"{what}: id missing or repeated")
        seen.add(r["id"])
        if r["kind"] not in KINDS:
            fail(f"{what}: kind {r['kind']!r}")
        reg = r["record"]
        if reg not in index:
            fail(f"{what}: unknown record {reg}")
        if not r["message"]:
            fail(f"{what}: no message")
        if r["relation"] not in RELATIONS:
            fail(f"{what}: relation {r['relation']!r}")
        if r["severity"] not in ("error", "warning"):
            fail(f"{what}: severity {r['severity']!r}")
        lo, dash, hi = r["versions"].partition("-")
        if r["versions"] and (not dash or not all(re.fullmatch(r"\d{3}", v) for v in (lo, hi) if v)):
            fail(f"{what}: versions {r['versions']!r}")
        field = position(reg, r["field"], what)
        mark = (len(tests), len(regexes), len(has_bits), len(terms), len(steps), len(gathered))
        try:
            if r["held"]:
                raise Skip(r["held"], HELD_GROUP)
            scope, when = r["scope"], r["when"]
            if scope not in ("", "children", "siblings", "period", "file"):
                fail(f"{what}: scope {scope!r}")
            if when == "end":
                raise Skip("julgada no fim do arquivo: depois")
            if when == "block" and (scope not in ("", "file") or r["condition"]):
                raise Skip(LATER["block"])  # a condition or a scope read when the block closes
            close, at_block = when == "close", when == "block"
            condition = r["condition"]
            if scope == "period":
                period = next((p for p in ancestors(reg) if p in PERIOD_RECORDS), None)
                if period is None:
                    fail(f"{what}: {reg} is under no period record")
                condition = " & ".join(t for t in (condition, f"{period}.DT_INI=0000.DT_INI",
                                                   f"{period}.DT_FIN=0000.DT_FIN") if t)
            first_test, test_count = add_tests(conditions(reg, condition, what, True))
            if not close and any(tests[t][0] in ("Has", "HasNot") for t in range(first_test, first_test + test_count)):
                fail(f"{what}: has: in a row judged at the call")
            slots = [slots_of[reg] + 1] if close else None  # slot 0 of the row: its checked field
            field_slot = slots[0] - 1 if close else 0
            e = Expression(reg, r["expression"], what, scope, len(rules), slots,
                           r["field"] if r["relation"] == "!=" else None)
            e.at_block = at_block
            e.expression()
            if not e.at_end():
                e.bad("text after the expression")
            if close != e.reads_lines:
                fail(f"{what}: judged at {when!r} but {'sums no' if close else 'sums its own'} children")
            if r["relation"] == "!=" and (len(e.made) != 1 or e.made[0][0] not in ("Field", "Gathered")):
                raise Skip(LATER["text"])
            if at_block and (r["relation"] == "!=" or any(step[0] == "One" for step in e.made)):
                raise Skip(LATER["block"])
        except Skip as why:
            del tests[mark[0]:], regexes[mark[1]:], has_bits[mark[2]:], terms[mark[3]:], steps[mark[4]:]
            del gathered[mark[5]:]
            skipped.append((r["id"], str(why), why.group))
            continue
        if close:
            slots_of[reg] = slots[0]
        first_step = len(steps)
        steps.extend(e.made)
        rules.append({
            "id": r["id"], "kind": KINDS[r["kind"]], "record": index[reg], "field": field, "fieldSlot": field_slot,
            "relation": RELATIONS[r["relation"]], "firstStep": first_step, "steps": len(e.made),
            "firstTest": first_test, "tests": test_count, "rounded": e.rounded,
            "warning": r["severity"] == "warning", "close": close, "block": at_block,
            "from": int(lo) if lo else 0, "to": int(hi) if hi else 255, "message": r["message"],
        })
    if len(has_bits) > 64:
        fail("more than 64 records tested by has:")
    if any(n > MAX_SLOTS for n in slots_of.values()):
        fail(f"a record's open rules take more than {MAX_SLOTS} values: {dict((k, n) for k, n in slots_of.items() if n > MAX_SLOTS)}")
    per_record = collections.Counter(r["record"] for r in rules)
    if any(n > MAX_RULES_PER_RECORD for n in per_record.values()):
        fail(f"more than {MAX_RULES_PER_RECORD} rules of one record")
    # One record's rules together, for a look-up by record; the terms name their rule by its new place.
    order = sorted(range(len(rules)), key=lambda i: (rules[i]["record"], rules[i]["id"]))
    where = {old: new for new, old in enumerate(order)}
    rules = [rules[i] for i in order]
    terms = [(rec, fld, cnt, ft, tc, where[rule], slot) for rec, fld, cnt, ft, tc, rule, slot in terms]
    # The terms by the record they sum, for a look-up by the summed line's record.
    term_order = sorted(range(len(terms)), key=lambda i: (terms[i][0], i))
    term_where = {old: new for new, old in enumerate(term_order)}
    terms = [terms[i] for i in term_order]
    steps = [(op, fld, term_where[t] if op in ("Sum", "Count") else t if op in ("Gathered", "One") else 0, slot, const, dec,
              rest[0] if rest else -1, len(rest) > 1 and rest[1]) for op, fld, t, slot, const, dec, *rest in steps]
    # The sums of earlier lines: one gathering per summed record, scope, tests and key, whose columns are
    # the fields summed (or the count), so that a line is looked at once for all the rows that sum it
    # alike; gatherings by the summed record, for a look-up by the line's record.
    found = {}
    gatherings = []  # [record, scope, tests, key, columns]
    for rec, scope, made, key, _, fld, cnt in gathered:
        g = found.setdefault((rec, scope, made, key), len(gatherings))
        if g == len(gatherings):
            gatherings.append([rec, scope, made, key, []])
        if (fld, cnt) not in gatherings[g][4]:
            gatherings[g][4].append((fld, cnt))
    g_order = sorted(range(len(gatherings)), key=lambda i: (gatherings[i][0], i))
    g_where = {old: new for new, old in enumerate(g_order)}
    gathered = [(g_where[found[(rec, scope, made, key)]], gatherings[found[(rec, scope, made, key)]][4].index((fld, cnt)),
                 checked) for rec, scope, made, key, checked, fld, cnt in gathered]
    gatherings = [gatherings[i] for i in g_order]
    columns = []
    for g in gatherings:
        if len(g[4]) > MAX_COLUMNS:
            fail(f"a gathering of {registers[g[0]]} sums more than {MAX_COLUMNS} fields")
        first_test, test_count = add_tests(list(g[2]))
        g[2] = (first_test, test_count)
        g.append(len(columns))
        columns.extend(g[4])

    def b(x):
        return "true" if x else "false"

    by_kind = collections.Counter(r["kind"] for r in rules)
    by_reason = collections.Counter(group for _, _, group in skipped)
    with open(a.output, "w", encoding="utf-8", newline="\n") as out:
        w = out.write
        w("// Generated by escrivania/layout/generate_sum_rules.py from efd_icms_ipi_sum_rules.csv. Do not edit.\n")
        w(f"// Rows applied: {len(rules)} ("
          + ", ".join(f"{k.lower()} {by_kind[k]}" for k in KINDS.values() if by_kind[k]) + f"); left out: {len(skipped)}.\n")
        for why, n in sorted(by_reason.items(), key=lambda x: (-x[1], x[0])):
            w(f"// Left out, {why}: {n}\n")
        for rule_id, why, _ in skipped:
            w(f"//   {rule_id}: {why}\n")
        w("#pragma once\n\n// clang-format off\n")
        w("inline constexpr SumTest kSumTests[] = {\n")
        for op, rec, fld, bit, values, regex, other, other_fld, rel, dates in tests or [
                ("Equal", -1, 0, -1, "", -1, -1, 0, "Equal", False)]:
            w(f"  {{SumTestOp::{op}, {rec}, {fld}, {bit}, {regex}, {cstr(values)}, {other}, {other_fld}, "
              f"Relation::{rel}, {b(dates)}}},\n")
        w("};\n\ninline constexpr const char* kSumExpressions[] = {\n")
        for x in regexes or [""]:
            w(f"  {cstr(x)},\n")
        w("};\n\n// The records that has: tests name, by their bit.\ninline constexpr const char* kSumHasRecords[] = {\n")
        for x in has_bits or [""]:
            w(f"  {cstr(x)},\n")
        w("};\n\ninline constexpr SumTerm kSumTerms[] = {\n")
        for rec, fld, cnt, ft, tc, rule, slot in terms or [(-1, 0, False, 0, 0, 0, 0)]:
            w(f"  {{{rec}, {fld}, {b(cnt)}, {ft}, {tc}, {rule}, {slot}}},\n")
        w("};\n\ninline constexpr SumGathering kSumGatherings[] = {\n")
        def parts(key):  # a std::array of SumKeyPart
            return "{" + (", ".join(f"{{SumKeyKind::{k}, {r}, {f}, SumKeyKind::{k2}, {r2}, {f2}}}"
                                    for k, r, f, k2, r2, f2 in key) or "{}") + "}"
        for rec, scope, (ft, tc), key, cols, first_col in gatherings or [(-1, -1, (0, 0), (), [], 0)]:
            w(f"  {{{rec}, {scope}, {ft}, {tc}, {len(key)}, {{{parts(key)}}}, {first_col}, {len(cols)}}},\n")
        w("};\n\ninline constexpr SumColumn kSumColumns[] = {\n")
        for fld, cnt in columns or [(0, False)]:
            w(f"  {{{fld}, {b(cnt)}}},\n")
        w("};\n\ninline constexpr SumGathered kSumGathered[] = {\n")
        for g, col, key in gathered or [(0, 0, ())]:
            w(f"  {{{g}, {col}, {len(key)}, {{{parts(key)}}}}},\n")
        w("};\n\ninline constexpr SumStep kSumSteps[] = {\n")
        for op, fld, t, slot, const, dec, rec, zero in steps:
            w(f"  {{SumOp::{op}, {fld}, {t}, {slot}, {const}, {dec}, {rec}, {b(zero)}}},\n")
        w("};\n\ninline constexpr SumRule kSumRules[] = {\n")
        for r in rules:
            w(f'  {{"{r["id"]}", SumKind::{r["kind"]}, {r["record"]}, {r["field"]}, {r["fieldSlot"]}, '
              f'Relation::{r["relation"]}, {r["firstStep"]}, {r["steps"]}, {r["firstTest"]}, {r["tests"]}, '
              f'{b(r["rounded"])}, {b(r["warning"])}, {b(r["close"])}, {b(r["block"])}, {r["from"]}, {r["to"]}, '
              f'{cstr(r["message"])}}},\n')
        w("};\n// clang-format on\n")
    print(f"generate_sum_rules.py: {len(rules)} rows applied, {len(skipped)} left out ("
          + "; ".join(f"{n} {why}" for why, n in sorted(by_reason.items(), key=lambda x: (-x[1], x[0]))) + ")")


if __name__ == "__main__":
    main()
