"""What the two rule generators (generate_file_rules.py, generate_sum_rules.py) read alike: the layout's
records and fields, and a condition's test of a field's value. Standard library only."""
import csv
import re

VALUE_TEST = re.compile(r"(?:(\w{4})\.)?(\w+)(!=|=|~)(.*)")
VALUE_OPS = {"=": "Equal", "!=": "NotEqual", "~": "Matches"}


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f))


class Layout:
    """The records (their order, parent and occurrence) and the fields of each record's current form, by
    name after REG: those of the layout file, then those the history adds."""

    def __init__(self, registers, fields, history, fail):
        self.fail = fail
        rows = read_csv(registers)
        self.registers = [r["register"] for r in rows]
        self.index = {reg: i for i, reg in enumerate(self.registers)}
        self.parent_of = {r["register"]: r["parent"] for r in rows}
        self.once = {r["register"] for r in rows if r["occurrence"] == "1"}
        self.names = {reg: [] for reg in self.registers}
        self.types = {}  # (record, field): 'N' or 'C'
        for f in read_csv(fields):
            if int(f["seq"]) >= 2:
                self.names[f["register"]].append(f["name"])
                self.types[(f["register"], f["name"])] = f["type"]
        for h in read_csv(history):
            if h["change"] == "new_field":
                self.names[h["register"]].append(h["name"])
                self.types[(h["register"], h["name"])] = h["type"]

    def position(self, reg, name, what):
        if name not in self.names[reg]:
            self.fail(f"{what}: {reg} has no field {name}")
        return self.names[reg].index(name)

    def ancestors(self, reg):
        out = []
        while self.parent_of.get(reg):
            reg = self.parent_of[reg]
            out.append(reg)
        return out


def value_test(term, regexes, fail):
    """A test `[REC.]FIELD=a|b`, `!=a|b` or `~expression`: (REC or None, FIELD, op, values, the place of the
    expression in `regexes`, which gets each expression once, or -1); None when `term` is no such test."""
    m = VALUE_TEST.fullmatch(term)
    if not m:
        return None
    op, values, regex = VALUE_OPS[m.group(3)], m.group(4), -1
    if op == "Matches":
        try:
            re.compile(values)
        except re.error:
            fail(f"bad expression {values!r}")
        if values not in regexes:
            regexes.append(values)
        regex = regexes.index(values)
    elif not re.fullmatch(r"[\w|\-]*", values):
        fail(f"bad values {values!r}")
    return m.group(1), m.group(2), op, values, regex
