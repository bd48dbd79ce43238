#!/usr/bin/env python3
"""Generates file_rules_tables.h, the catalogue of rules between the records of one file, from
efd_icms_ipi_file_rules.csv and the layout's records and fields.

Usage: generate_file_rules.py --registers R --fields F --history H --rules C --output OUT

Fields are named as in the record's current form; the generator turns names into positions (after
REG) and code tables into indexes, and stops the build on anything it cannot place.
"""
import argparse
import csv
import re
import sys

KINDS = {"declares": "Declares", "refers": "Refers", "unused": "Unused", "unique": "Unique", "key": "Key",
         "period": "Period", "requires": "Requires", "forbids": "Forbids"}
WHEN = {"call": "Call", "block": "Block", "end": "End"}
SCOPES = {"": "None", "file": "File", "parent": "Parent", "block": "Block"}
KEY_PARTS = {"dv": 1, "uf": 2, "cnpj": 4, "mod": 8, "ser": 16, "num": 32}
PERIOD_RELATIONS = {"within": "Within", "not_after_end": "NotAfterEnd", "not_before_start": "NotBeforeStart"}
MAX_FIELDS = 8


def fail(message):
    sys.exit(f"generate_file_rules.py: {message}")


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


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

    register_rows = read_csv(a.registers)
    registers = [r["register"] for r in register_rows]
    index = {reg: i for i, reg in enumerate(registers)}
    parent_of = {r["register"]: r["parent"] for r in register_rows}
    names = {reg: [] for reg in registers}
    for f in read_csv(a.fields):
        if int(f["seq"]) >= 2:
            names[f["register"]].append(f["name"])
    for h in read_csv(a.history):
        if h["change"] == "new_field":
            names[h["register"]].append(h["name"])

    def position(reg, name, what):
        if name not in names[reg]:
            fail(f"{what}: {reg} has no field {name}")
        return names[reg].index(name)

    tables = []  # "RRRR.FIELD"

    def table(name, what):
        m = re.fullmatch(r"(\w{4})\.(\w+)", name)
        if not m or m.group(1) not in index:
            fail(f"{what}: bad table {name!r}")
        position(m.group(1), m.group(2), what)
        if name not in tables:
            tables.append(name)
        return tables.index(name)

    tests = []  # (field, negate, of_header, values)

    def conditions(reg, text, what):
        first = len(tests)
        for part in filter(None, (t.strip() for t in text.split("&"))):
            m = re.fullmatch(r"(?:(0000)\.)?(\w+)(!?=)([\w|]+)", part)
            if not m:
                fail(f"{what}: bad condition {part!r}")
            owner = "0000" if m.group(1) else reg
            tests.append((position(owner, m.group(2), what), m.group(3) == "!=", bool(m.group(1)), m.group(4)))
        return first, len(tests) - first

    def version(text, what, default):
        if not text:
            return default
        if not re.fullmatch(r"\d{3}", text):
            fail(f"{what}: bad version {text!r}")
        return int(text)

    rules = []
    seen = set()
    for r in read_csv(a.rules):
        what = f"rule {r['id']}"
        if not r["id"] or r["id"] in seen:
            fail(f"{what}: id missing or repeated")
        seen.add(r["id"])
        kind = KINDS.get(r["kind"]) or fail(f"{what}: kind {r['kind']!r}")
        reg = r["record"]
        if reg not in index:
            fail(f"{what}: unknown record {reg}")
        # A child may refer through its parent's field (PARENT.FIELD): 0220 counts as a use of its
        # 0200's item.
        of_parent = r["field"].startswith("PARENT.")
        if of_parent:
            if r["kind"] != "refers" or not parent_of.get(reg):
                fail(f"{what}: PARENT. only in a reference of a record with a parent")
            fields = [position(parent_of[reg], r["field"][len("PARENT."):], what)]
        else:
            fields = [position(reg, n, what) for n in r["field"].split()]
        if len(fields) > MAX_FIELDS:
            fail(f"{what}: more than {MAX_FIELDS} fields")
        target = r["target"]
        first_table = second_table = -1
        detail = 0
        if kind in ("Declares", "Refers", "Unused"):
            choices = target.split("|")
            if not 1 <= len(choices) <= 2 or (kind != "Refers" and len(choices) != 1):
                fail(f"{what}: bad target {target!r}")
            first_table = table(choices[0], what)
            second_table = table(choices[1], what) if len(choices) > 1 else -1
            if kind == "Declares" and target != f"{reg}.{r['field']}":
                fail(f"{what}: a record declares its own field's table")
            if len(fields) != 1:
                fail(f"{what}: one field")
        elif kind == "Key":
            parts = target.split()
            if not parts or any(part not in KEY_PARTS for part in parts) or len(fields) != 1:
                fail(f"{what}: bad key parts {target!r}")
            detail = sum(KEY_PARTS[part] for part in parts)
            # The fields the key repeats, after the key itself: model, series, number (255: not checked).
            for part, name in (("mod", "COD_MOD"), ("ser", "SER"), ("num", "NUM_DOC")):
                fields.append(position(reg, name, what) if part in parts else 255)
        elif kind == "Period":
            if target not in PERIOD_RELATIONS or len(fields) != 1:
                fail(f"{what}: bad period relation {target!r}")
            detail = list(PERIOD_RELATIONS).index(target)
        elif kind in ("Requires", "Forbids"):
            for other in target.split():
                if other not in index:
                    fail(f"{what}: unknown record {other}")
        elif kind == "Unique" and not fields:
            fail(f"{what}: no field")
        scope = SCOPES.get(r["scope"])
        if scope is None:
            fail(f"{what}: scope {r['scope']!r}")
        if r["severity"] not in ("error", "warning"):
            fail(f"{what}: severity {r['severity']!r}")
        when = WHEN.get(r["when"]) or fail(f"{what}: when {r['when']!r}")
        lo, _, hi = r["versions"].partition("-")
        if r["versions"] and "-" not in r["versions"]:
            fail(f"{what}: versions {r['versions']!r}")
        first_test, test_count = conditions(reg, r["condition"], what)
        requires = " ".join(target.split()) if kind in ("Requires", "Forbids") else ""
        rules.append({
            "id": r["id"], "kind": kind, "record": index[reg], "fields": fields, "ofParent": of_parent, "tables": (first_table, second_table),
            "detail": detail, "records": requires, "firstTest": first_test, "tests": test_count, "scope": scope,
            "warning": r["severity"] == "warning", "when": when, "from": version(lo, what, 0),
            "to": version(hi, what, 255), "message": r["message"],
        })
        if not r["message"]:
            fail(f"{what}: no message")
    # One record's rules together, for a look-up by record.
    rules.sort(key=lambda x: (x["record"], x["id"]))

    with open(a.output, "w", encoding="utf-8", newline="\n") as out:
        w = out.write
        w("// Generated by escrivania/layout/generate_file_rules.py from efd_icms_ipi_file_rules.csv. Do not edit.\n")
        w("#pragma once\n\n// clang-format off\n")
        w("inline constexpr CodeTableName kCodeTables[] = {\n")
        for t in tables:
            reg, name = t.split(".")
            w(f'  {{"{t}", {index[reg]}, {position(reg, name, t)}}},\n')
        w("};\n\ninline constexpr RuleTest kRuleTests[] = {\n")
        for field, negate, header, values in tests or [(0, False, False, "")]:
            w(f'  {{{field}, {str(negate).lower()}, {str(header).lower()}, "{values}"}},\n')
        w("};\n\ninline constexpr FileRule kFileRules[] = {\n")
        for r in rules:
            fields = ", ".join(str(f) for f in r["fields"])
            w(f'  {{"{r["id"]}", RuleKind::{r["kind"]}, {r["record"]}, {{{fields}}}, {len(r["fields"])}, '
              f'{str(r["ofParent"]).lower()}, '
              f'{r["tables"][0]}, {r["tables"][1]}, {r["detail"]}, {cstr(r["records"])}, {r["firstTest"]}, '
              f'{r["tests"]}, RuleScope::{r["scope"]}, {str(r["warning"]).lower()}, RuleWhen::{r["when"]}, '
              f'{r["from"]}, {r["to"]}, {cstr(r["message"])}}},\n')
        w("};\n// clang-format on\n")


if __name__ == "__main__":
    main()
