#!/usr/bin/env python3
"""The table of known platform faults (tools/moviehost/platform-faults.txt),
read for the test scripts as moviehost reads it when it is built: the one
place the scripts learn a fault's releases, kind, codes, signature and words.

    platform_fault.py field NAME FIELD    print a field (releases, kind, codes,
                                          signature, sample, words); status 2
                                          for a fault not in the table
    platform_fault.py measured NAME RELEASE
                                          status 0 when the fault was measured
                                          on RELEASE ("wine-10.0"), else 1
    platform_fault.py found RELEASE FILE [KIND]
                                          print the first fault measured on
                                          RELEASE ("any": of any release)
                                          whose signature FILE holds within a
                                          line (of KIND only: steady,
                                          some-runs, flake), then the line;
                                          status 1 when none
    platform_fault.py json                the table as one JSON list

A script's Python imports it (sys.path, then `import platform_fault`) for
faults(), find(), measured_on() and found_in(). MOVIEHOST_PLATFORM_FAULTS
names another table (a test of this reader).
"""
import json
import os
import re
import sys

KEYS = ("releases", "kind", "codes", "signature", "sample", "words")
KINDS = ("steady", "some-runs", "flake")


def table_path():
    return os.environ.get("MOVIEHOST_PLATFORM_FAULTS") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "moviehost", "platform-faults.txt")


class TableError(Exception):
    pass


def read(text):
    """The faults of a table in the form of platform-faults.txt, as dicts."""
    faults = []
    for number, line in enumerate(text.split("\n"), 1):
        line = line.rstrip("\r")
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("fault "):
            name = line[6:].split()
            if len(name) != 1:
                raise TableError("line %d: a fault has one name, without spaces" % number)
            if any(f["name"] == name[0] for f in faults):
                raise TableError("line %d: the fault %s a second time" % (number, name[0]))
            faults.append({"name": name[0], "releases": [], "kind": "steady", "codes": [], "signature": "",
                           "sample": "", "words": ""})
            continue
        if not line.startswith(" ") or not faults:
            raise TableError("line %d: neither a fault's name nor one of its fields: %s" % (number, line))
        key, _, value = line.strip().partition(" ")
        value = value.strip()
        if key not in KEYS or not value:
            raise TableError("line %d: no field %s, or no value" % (number, key))
        fault = faults[-1]
        if key == "releases":
            fault[key] = value.split()
        elif key == "codes":
            fault[key] = [int(c) for c in value.split()]
        elif key == "kind" and value not in KINDS:
            raise TableError("line %d: no kind %s" % (number, value))
        else:
            fault[key] = value
    return faults


_faults = None


def faults():
    global _faults
    if _faults is None:
        with open(table_path(), encoding="utf-8") as table:
            _faults = read(table.read())
    return _faults


def find(name):
    for fault in faults():
        if fault["name"] == name:
            return fault
    return None


def measured_on(fault, release):
    """One of its releases, or a point release of one; "wine-*" every Wine."""
    for r in fault["releases"]:
        if r == "wine-*" and release.startswith("wine-"):
            return True
        if release == r or release.startswith(r + "."):
            return True
    return False


def some_runs_only(fault):
    return fault["kind"] != "steady"


def signature_line(fault, text):
    """The first line of text where the fault's signature is found, or None."""
    if not fault["signature"]:
        return None
    signature = re.compile(fault["signature"])
    for line in text.split("\n"):
        if signature.search(line):
            return line
    return None


def found_in(release, text, kind=None):
    """(fault, line) of the first fault of release ("any": of any) whose
    signature text holds, or (None, None)."""
    for fault in faults():
        if kind and fault["kind"] != kind:
            continue
        if release == "any" or measured_on(fault, release):
            line = signature_line(fault, text)
            if line is not None:
                return fault, line
    return None, None


def main(argv):
    try:
        if len(argv) == 3 and argv[0] == "field":
            fault = find(argv[1])
            if fault is None or argv[2] not in KEYS:
                print("platform_fault.py: no known platform fault %s, or no field %s" % (argv[1], argv[2]),
                      file=sys.stderr)
                return 2
            value = fault[argv[2]]
            print(" ".join(map(str, value)) if isinstance(value, list) else value)
            return 0
        if len(argv) == 3 and argv[0] == "measured":
            fault = find(argv[1])
            if fault is None:
                print("platform_fault.py: no known platform fault %s" % argv[1], file=sys.stderr)
                return 2
            return 0 if measured_on(fault, argv[2]) else 1
        if len(argv) in (3, 4) and argv[0] == "found":
            with open(argv[2], encoding="utf-8", errors="replace") as printed:
                fault, line = found_in(argv[1], printed.read(), argv[3] if len(argv) == 4 else None)
            if fault is None:
                return 1
            print(fault["name"])
            print(line.strip())
            return 0
        if argv == ["json"]:
            print(json.dumps(faults()))
            return 0
    except (OSError, TableError, ValueError, re.error) as e:
        print("platform_fault.py: %s: %s" % (table_path(), e), file=sys.stderr)
        return 2
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
