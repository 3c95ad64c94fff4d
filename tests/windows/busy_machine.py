#!/usr/bin/env python3
"""Whether moviehost left a file not judged for the machine it ran on: the
tests' tables take such a row as neither the file's verdict nor a failure,
and say so on a line of its own, which tools/test-all counts.

moviehost says "not judged" when what it measured of the machine while it
played says nothing of the file can be read off the screen: the machine
dropped frames, did not keep up, decoded too slowly, looked too seldom or
could not be counted on to show a first picture in time (its codes 801 to
804, 806 and 808, each with the figures it measured). On a machine busy with
other work (a CI runner, the suite beside stress-ng) that is its right
answer, and a table that wants the file's own verdict there would fail on
the machine's speed. Only those codes, and only alone: a player that hung, a
sound device that other players held (805, 807) or a platform's fault beside
them is not the machine's speed, and fails as it stands; the count at the
end of test-all shows a machine that keeps finding itself too slow.

A file can also keep its own verdict (a fault of its own that the file's
bytes show, such as a cut AVI's header) while the machine, as it says with
808 beside it, could not be counted on to show its first picture before the
file ended: then no picture was seen, and the tables do not want one
(picture_not_judged, said with picture_line).

As a module: busy_not_judged(o), line(script, where, o),
picture_not_judged(o), picture_line(script, where, o), and for two runs of
one file, machine_said(o), not_compared_line(script, where, o). As a
program:
    busy_machine.py ROWS.jsonl SCRIPT WHERE
prints the line for each such row of the JSON lines (a file's object a
line) and nothing for the others.
"""
import json
import sys

MACHINE_CODES = frozenset((801, 802, 803, 804, 806, 808))
LINE = "NOT JUDGED ON A BUSY MACHINE "


def busy_not_judged(o):
    """The file's object is not judged for the machine's speed alone."""
    codes = o.get("codes")
    return (o.get("verdict") == "not judged" and isinstance(codes, list) and bool(codes)
            and set(codes) <= MACHINE_CODES)


def _said(script, where, o, what):
    """The one shape of the lines: the test, where in it, the file's name, what of it."""
    return "%s%s: %s: %s%s" % (LINE, script, where, str(o.get("file", "")).split("\\")[-1], what)


def _reasons(o):
    return "; ".join(o.get("reasons") or [])


def line(script, where, o):
    return _said(script, where, o, " not judged %s: %s" % (o.get("codes"), _reasons(o)))


def picture_not_judged(o):
    """The file's own verdict stands, and it has no picture for the machine's 808."""
    codes = o.get("codes")
    return (o.get("verdict") in ("plays", "partial", "does not play") and isinstance(codes, list)
            and 808 in codes and o.get("coverage") is None)


def picture_line(script, where, o):
    return _said(script, where, o, ": its picture not judged [808], its verdict %s: %s" % (o.get("verdict"), _reasons(o)))


def machine_said(o):
    """The file's object carries a code of the machine's, beside whatever else."""
    return bool(MACHINE_CODES & set(o.get("codes") or []))


def not_compared_line(script, where, o):
    """Two runs of one file, one of them (o) with the machine's codes: not held to each other."""
    return _said(script, where, o, ": %s %s in one of the two runs: their lines are not compared"
                 % (o.get("verdict"), o.get("codes")))


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as rows:
        for text in rows:
            try:
                o = json.loads(text)
            except ValueError:
                continue
            if isinstance(o, dict) and o.get("kind") == "file" and busy_not_judged(o):
                print(line(argv[2], argv[3], o))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
