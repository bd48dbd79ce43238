#!/usr/bin/env python3
"""Generates file_rules_tables.h, the catalogue of rules between the records of one file, from
efd_icms_ipi_file_rules.csv and the layout's records and fields.

Usage: generate_file_rules.py --registers R --fields F --history H --rules C --output OUT

Fields are named as in the record's current form; the generator turns names into positions (after
REG), code tables and their parts into indexes, conditions into tests, and stops the build on
anything it cannot place. A row written in a notation the library does not apply yet is left out,
with its reason, in a comment at the head of the output (and counted on the standard output): a row is
never applied without its condition. A `refers` row is never left out (the build stops instead): the
uses it counts keep the codes its field holds from being taken as unused.
"""
import argparse
import re
import sys

from rule_notation import Layout, read_csv, value_test

KINDS = {"declares": "Declares", "refers": "Refers", "unused": "Unused", "unique": "Unique", "key": "Key",
         "period": "Period", "requires": "Requires", "forbids": "Forbids"}
SCOPES = {"": "None", "file": "File", "parent": "Parent", "block": "Block"}
KEY_PARTS = {"dv": 1, "uf": 2, "cnpj": 4, "cnpj14": 8, "mod": 16, "ser": 32, "num": 64, "aamm": 128}
# The parts that compare the key with the participant (0150) a field of the line names: their bit,
# and the place of that field in `fields`.
KEY_PARTICIPANT_PARTS = {"cnpj": 256, "uf": 512}
KEY_PARTICIPANT_FIELD = 5
# The parts that compare the key with a field of the line, and the place of that field in `fields`.
KEY_FIELD_PARTS = {"mod": 1, "ser": 2, "num": 3, "aamm": 4}
PERIOD_RELATIONS = ["within", "not_after_end", "not_before_start", "before_start", "before_end", "equals_start",
                    "equals_end", "not_after_start", "not_after", "not_before", "same", "before", "after"]
MAX_FIELDS = 8
NO_FIELD = 255


class Skip(Exception):
    """A row the library does not apply yet."""


def fail(message):
    sys.exit(f"generate_file_rules.py: {message}")


def alternatives(target):
    """The '|'-separated choices of a target, a '|' inside [...] being part of a condition."""
    return re.findall(r"(?:[^|\[]|\[[^\]]*\])+", target)


def cstr(text):
    if not text:
        return "nullptr"
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--registers", required=True)
    p.add_argument("--fields", required=True)
    p.add_argument("--history", required=True)
    p.add_argument("--rules", required=True)
    p.add_argument("--output", required=True)
    a = p.parse_args()

    layout = Layout(a.registers, a.fields, a.history, fail)
    registers, index, parent_of, once = layout.registers, layout.index, layout.parent_of, layout.once
    position, ancestors = layout.position, layout.ancestors

    def record_of_reference(reg, other, what):
        """A record whose values a rule of `reg` may read: an ancestor, 0000, or a record once in the file."""
        if other not in index:
            fail(f"{what}: unknown record {other}")
        if other not in ancestors(reg) and other != "0000" and other not in once:
            fail(f"{what}: {other} is neither an ancestor of {reg}, 0000 nor once in the file")
        return index[other]

    tables = []  # (name, record, fields, caseless)
    table_index = {}
    parts = []  # (table, first test, test count)
    part_index = {}
    tests = []  # (op, record, field, child, values, regex)
    regexes = []

    def conditions(reg, text, what, children_allowed):
        """The tests of a condition, added to `tests`: (first, count, whether one reads the children)."""
        made = []
        children = False
        for term in filter(None, (t.strip() for t in text.split("&"))):
            m = re.fullmatch(r"(!?)has:(\w{4})", term)
            if m:
                child = m.group(2)
                if child not in index or reg not in ancestors(child):
                    fail(f"{what}: {child} is not under {reg}")
                if not children_allowed:
                    raise Skip(f"has: numa linha julgada na chamada ({term})")
                made.append(("HasNot" if m.group(1) else "Has", -1, 0, index[child], "", -1))
                children = True
                continue
            test = value_test(term, regexes, lambda why: fail(f"{what}: {why}"))
            if not test:
                fail(f"{what}: bad condition {term!r}")
            other, name, op, values, regex = test
            owner = other or reg
            record = record_of_reference(reg, owner, what) if other else -1
            made.append((op, record, position(owner, name, what), -1, values, regex))
        first = len(tests)
        tests.extend(made)
        return first, len(made), children

    def table(name, what, caseless=None):
        m = re.fullmatch(r"(\w{4})\.([\w+]+)(?:\[(.*)\])?", name)
        if not m or m.group(1) not in index:
            fail(f"{what}: bad table {name!r}")
        reg = m.group(1)
        fields = [position(reg, f, what) for f in m.group(2).split("+")]
        key = f"{reg}.{m.group(2)}"
        if key not in table_index:
            if caseless is None:
                fail(f"{what}: table {key} has no declares row before it")
            table_index[key] = len(tables)
            tables.append((key, index[reg], fields, caseless))
        t = table_index[key]
        part = -1
        if m.group(3) is not None:
            if name not in part_index:
                first, count, _ = conditions(reg, m.group(3), what, False)
                part_index[name] = len(parts)
                parts.append((t, first, count))
            part = part_index[name]
        return t, part

    def version(text, what, default):
        if not text:
            return default
        if not re.fullmatch(r"\d{3}", text):
            fail(f"{what}: bad version {text!r}")
        return int(text)

    rows = read_csv(a.rules)
    seen = set()
    for r in rows:
        what = f"rule {r['id']}"
        if not r["id"] or r["id"] in seen:
            fail(f"{what}: id missing or repeated")
        seen.add(r["id"])
        if r["kind"] not in KINDS:
            fail(f"{what}: kind {r['kind']!r}")
        if r["record"] not in index:
            fail(f"{what}: unknown record {r['record']}")
        if not r["message"]:
            fail(f"{what}: no message")
        if r.get("match", "") not in ("", "caseless"):
            fail(f"{what}: match {r['match']!r}")
    # Tables first, so that a reference may come before its table's row.
    for r in rows:
        if r["kind"] == "declares":
            table(r["target"], f"rule {r['id']}", r.get("match") == "caseless")
    # The whole tables that some row refers to by record and field: a code missing from the whole
    # table is theirs to report, not that of a row on a part of it.
    whole = set()
    for r in rows:
        if r["kind"] == "refers" and any("[" not in t and not t.startswith("ext:") for t in alternatives(r["target"])):
            whole.add((r["record"], r["field"]))

    rules = []
    counters = {}  # "REC[COND]" -> index in rules of its Counts row
    refer_targets = []  # (table, part, external)
    record_targets = []  # (record, counter, any of the block)
    skipped = []

    def counter(name, reg, what):
        m = re.fullmatch(r"(\w{4})\[(.*)\]", name)
        if m.group(1) not in index:
            fail(f"{what}: unknown record {m.group(1)}")
        if name not in counters:
            first, count, _ = conditions(m.group(1), m.group(2), what, False)
            counters[name] = len(rules)
            rules.append({"id": name, "kind": "Counts", "record": index[m.group(1)], "fields": [], "firstTarget": 0,
                          "targets": 0, "reportsMissing": False, "detail": 0, "ref": (-1, [NO_FIELD, NO_FIELD], 0, 0),
                          "firstTest": first, "tests": count, "children": False, "scope": "None", "warning": False,
                          "when": "Call", "from": 0, "to": 255, "message": ""})
        return counters[name]

    for r in rows:
        what = f"rule {r['id']}"
        kind = KINDS[r["kind"]]
        reg = r["record"]
        fields = [position(reg, n, what) for n in r["field"].split()]
        if len(fields) > MAX_FIELDS:
            fail(f"{what}: more than {MAX_FIELDS} fields")
        target = r["target"]
        mark = (len(tests), len(parts), len(refer_targets), len(record_targets), len(regexes))
        try:
            first_target, target_count, detail = 0, 0, 0
            ref = (-1, [NO_FIELD, NO_FIELD], 0, 0)
            reports_missing = False
            when = {"call": "Call", "block": "Block", "end": "End"}[r["when"]]
            scope = SCOPES.get(r["scope"])
            if scope is None:
                fail(f"{what}: scope {r['scope']!r}")
            if kind in ("Requires", "Forbids"):
                # Among the line's children: judged when they are known; in the block or the file: at the end.
                when = "Close" if scope == "Parent" else "End"
            elif kind == "Refers" and when == "Block" and "has:" in r["condition"]:
                when = "Close"
            elif kind == "Refers" and when == "End":
                fail(f"{what}: a reference is judged at its call or its block's closing")
            elif kind == "Unused":
                when = "End"
            # The line's children are known when it is judged at their end (or, for codes, at the file's).
            first_test, test_count, children = conditions(reg, r["condition"], what,
                                                          when == "Close" or kind == "Unused")
            if kind == "Unused" and any(tests[t][0] not in ("Has", "HasNot")
                                        for t in range(first_test, first_test + test_count)):
                raise Skip("condição de valor numa regra de códigos não usados")
            if kind == "Unused" and any(parent_of[registers[tests[t][3]]] != reg
                                        for t in range(first_test, first_test + test_count)):
                raise Skip("has: de registro que não é filho do que declara")
            if kind in ("Declares", "Unused"):
                t, part = table(target, what)
                if part >= 0 or tables[t][2] != fields:
                    fail(f"{what}: a record declares (or counts) its own field's table")
                if tables[t][1] != index[reg]:
                    fail(f"{what}: the table is not {reg}'s")
                refer_targets.append((t, -1, False))
                first_target, target_count = len(refer_targets) - 1, 1
            elif kind == "Refers":
                first_target = len(refer_targets)
                for choice in alternatives(target):
                    if choice.startswith("ext:"):
                        refer_targets.append((-1, -1, True))
                        continue
                    t, part = table(choice, what)
                    if len(tables[t][2]) != len(fields):
                        fail(f"{what}: {len(fields)} fields against a table of {len(tables[t][2])}")
                    refer_targets.append((t, part, False))
                target_count = len(refer_targets) - first_target
                whole_here = any(x[1] < 0 and not x[2] for x in refer_targets[first_target:])
                reports_missing = whole_here or (reg, r["field"]) not in whole
            elif kind == "Key":
                words = target.split()
                if not words or len(fields) != 1:
                    fail(f"{what}: bad key parts {target!r}")
                fields += [NO_FIELD] * 5
                for word in words:
                    name, _, at = word.partition("=")
                    name, _, participant = name.partition("@")
                    if participant:
                        if name not in KEY_PARTICIPANT_PARTS or at:
                            fail(f"{what}: bad key part {word!r}")
                        place = position(reg, participant, what)
                        if fields[KEY_PARTICIPANT_FIELD] not in (NO_FIELD, place):
                            fail(f"{what}: key parts name two participants")
                        fields[KEY_PARTICIPANT_FIELD] = place
                        detail |= KEY_PARTICIPANT_PARTS[name]
                        continue
                    if name not in KEY_PARTS or bool(at) != (name in KEY_FIELD_PARTS):
                        fail(f"{what}: bad key part {word!r}")
                    detail |= KEY_PARTS[name]
                    if at:
                        fields[KEY_FIELD_PARTS[name]] = position(reg, at, what)
            elif kind == "Period":
                m = re.fullmatch(r"(\w+)(?::([\w.]+?))?(-(\d)m)?", target)
                if not m or m.group(1) not in PERIOD_RELATIONS or len(fields) != 1:
                    fail(f"{what}: bad period relation {target!r}")
                relation = PERIOD_RELATIONS.index(m.group(1))
                detail = relation
                back = int(m.group(4)) if m.group(4) else 0
                x = m.group(2)
                if relation <= PERIOD_RELATIONS.index("not_after_start"):
                    owner = x or "0000"
                    if x and relation == PERIOD_RELATIONS.index("not_after_start"):
                        fail(f"{what}: not_after_start is against 0000")
                    ref = (record_of_reference(reg, owner, what),
                           [position(owner, "DT_INI", what), position(owner, "DT_FIN", what)], 0, back)
                elif not x:
                    fail(f"{what}: {m.group(1)} needs a reference")
                elif re.fullmatch(r"\d{8}", x):
                    ref = (-1, [NO_FIELD, NO_FIELD], int(x[4:]) * 10000 + int(x[2:4]) * 100 + int(x[:2]), back)
                elif "." in x:
                    owner, name = x.split(".")
                    ref = (record_of_reference(reg, owner, what), [position(owner, name, what), NO_FIELD], 0, back)
                else:
                    ref = (-1, [position(reg, x, what), NO_FIELD], 0, back)
            elif kind in ("Requires", "Forbids"):
                if not target:
                    fail(f"{what}: no records")
                first_target = len(record_targets)
                for other in alternatives(target):
                    if other == "*":
                        if scope != "Block":
                            fail(f"{what}: * only in a block")
                        record_targets.append((index[reg], -1, True))
                    elif "[" in other:
                        if scope == "Parent":
                            raise Skip(f"registro com condição entre os filhos ({other})")
                        record_targets.append((index[other[:4]], counter(other, reg, what), False))
                    elif other in index:
                        record_targets.append((index[other], -1, False))
                    else:
                        fail(f"{what}: unknown record {other}")
                target_count = len(record_targets) - first_target
            elif kind == "Unique" and not fields:
                fail(f"{what}: no field")
            if kind in ("Requires", "Forbids") and fields:
                fail(f"{what}: requires/forbids take no field")
            if kind in ("Declares", "Unique") and scope == "Block":
                fail(f"{what}: scope block")
            if r["severity"] not in ("error", "warning"):
                fail(f"{what}: severity {r['severity']!r}")
            lo, _, hi = r["versions"].partition("-")
            if r["versions"] and "-" not in r["versions"]:
                fail(f"{what}: versions {r['versions']!r}")
        except Skip as why:
            if kind == "Refers":
                fail(f"{what}: a reference left out would leave its codes unused ({why})")
            del tests[mark[0]:], parts[mark[1]:], refer_targets[mark[2]:], record_targets[mark[3]:], regexes[mark[4]:]
            skipped.append((r["id"], str(why)))
            continue
        rules.append({
            "id": r["id"], "kind": kind, "record": index[reg], "fields": fields, "firstTarget": first_target,
            "targets": target_count, "reportsMissing": reports_missing, "detail": detail, "ref": ref,
            "firstTest": first_test, "tests": test_count, "children": children, "scope": scope,
            "warning": r["severity"] == "warning", "when": when, "from": version(lo, what, 0),
            "to": version(hi, what, 255), "message": r["message"],
        })
    if len(parts) > 32:
        fail("more than 32 parts of tables")
    # One record's rules together, for a look-up by record; the counters keep their places in the
    # targets that name them.
    order = sorted(range(len(rules)), key=lambda i: (rules[i]["record"], rules[i]["id"]))
    where = {old: new for new, old in enumerate(order)}
    record_targets = [(rec, where[c] if c >= 0 else -1, star) for rec, c, star in record_targets]
    rules = [rules[i] for i in order]

    def b(x):
        return "true" if x else "false"

    with open(a.output, "w", encoding="utf-8", newline="\n") as out:
        w = out.write
        w("// Generated by escrivania/layout/generate_file_rules.py from efd_icms_ipi_file_rules.csv. Do not edit.\n")
        w(f"// Rows applied: {len(rules) - len(counters)}; left out: {len(skipped)}.\n")
        for rule_id, why in skipped:
            w(f"//   {rule_id}: {why}\n")
        w("#pragma once\n\n// clang-format off\n")
        w("inline constexpr CodeTableName kCodeTables[] = {\n")
        for name, rec, fields, caseless in tables:
            f = fields + [NO_FIELD] * (2 - len(fields))
            w(f'  {{"{name}", {rec}, {{{f[0]}, {f[1]}}}, {len(fields)}, {b(caseless)}}},\n')
        w("};\n\ninline constexpr TablePart kTableParts[] = {\n")
        for t, first, count in parts or [(-1, 0, 0)]:
            w(f"  {{{t}, {first}, {count}}},\n")
        w("};\n\ninline constexpr RuleTest kRuleTests[] = {\n")
        for op, rec, field, child, values, regex in tests or [("Equal", -1, 0, -1, "", -1)]:
            w(f"  {{TestOp::{op}, {rec}, {field}, {child}, {regex}, {cstr(values) if values else chr(34) * 2}}},\n")
        w("};\n\ninline constexpr const char* kRuleExpressions[] = {\n")
        for x in regexes or [""]:
            w(f"  {cstr(x) if x else chr(34) * 2},\n")
        w("};\n\ninline constexpr ReferTarget kReferTargets[] = {\n")
        for t, part, ext in refer_targets or [(-1, -1, False)]:
            w(f"  {{{t}, {part}, {b(ext)}}},\n")
        w("};\n\ninline constexpr RecordTarget kRecordTargets[] = {\n")
        for rec, c, star in record_targets or [(-1, -1, False)]:
            w(f"  {{{rec}, {c}, {b(star)}}},\n")
        w("};\n\ninline constexpr FileRule kFileRules[] = {\n")
        for r in rules:
            fields = ", ".join(str(f) for f in r["fields"])
            rec, rf, date, back = r["ref"]
            w(f'  {{"{r["id"]}", RuleKind::{r["kind"]}, {r["record"]}, {{{fields}}}, {len(r["fields"])}, '
              f'{r["firstTarget"]}, {r["targets"]}, {b(r["reportsMissing"])}, {r["detail"]}, '
              f'{{{rec}, {{{rf[0]}, {rf[1]}}}, {date}, {back}}}, '
              f'{r["firstTest"]}, {r["tests"]}, {b(r["children"])}, RuleScope::{r["scope"]}, {b(r["warning"])}, '
              f'RuleWhen::{r["when"]}, {r["from"]}, {r["to"]}, {cstr(r["message"])}}},\n')
        w("};\n// clang-format on\n")
    print(f"generate_file_rules.py: {len(rules) - len(counters)} rows applied, {len(skipped)} left out")


if __name__ == "__main__":
    main()
