"""Reads the viewer's exports as a user's program would and compares them with what the test expected.

export_check.py csv EXPORT EXPECTED: EXPORT is read with the csv module (";"); EXPECTED holds one row a
line, its fields separated by ";". A field with a point is a number compared within half the last of the six
decimals, any other number exactly, a label as text.
export_check.py yaml EXPORT REFERENCE: both are read with PyYAML and must give the same document.
Prints "ok" or the first difference.
"""
import csv
import sys


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def same_field(got, want):
    if "." in want and number(want) is not None:
        value = number(got)
        return value is not None and abs(value - float(want)) <= 5.1e-7 * max(1.0, abs(float(want)))
    return got == want


def check_csv(export_path, expected_path):
    with open(export_path, newline="") as export:
        rows = list(csv.reader(export, delimiter=";"))
    with open(expected_path) as expected_file:
        expected = [line.rstrip("\n").split(";") if line != "\n" else [] for line in expected_file]
    if len(rows) != len(expected):
        return "%d rows, expected %d" % (len(rows), len(expected))
    for index, (got, want) in enumerate(zip(rows, expected)):
        if len(got) != len(want):
            return "row %d: %d fields, expected %d: %r" % (index, len(got), len(want), got[:4])
        for column, (field, wanted) in enumerate(zip(got, want)):
            if not same_field(field, wanted):
                return "row %d, field %d: %r, expected %r" % (index, column, field, wanted)
    return "ok"


def check_yaml(export_path, reference_path):
    import yaml

    with open(export_path) as export, open(reference_path) as reference:
        got, want = yaml.safe_load(export), yaml.safe_load(reference)
    if not got:
        return "empty document"
    return "ok" if got == want else "documents differ: %r / %r" % (got, want)


if __name__ == "__main__":
    mode, first, second = sys.argv[1:4]
    print(check_csv(first, second) if mode == "csv" else check_yaml(first, second))
