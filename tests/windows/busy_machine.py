#!/usr/bin/env python3
"""Whether moviehost left a file not judged for the machine it ran on: the
tests' tables take such a row as neither the file's verdict nor a failure,
and say so on a line of its own, which tools/test-all counts.

moviehost says "not judged" when what it saw says nothing of the file: the
machine dropped frames, did not keep up, decoded too slowly, looked too
seldom or could not be counted on to show a first picture in time (its
codes 801 to 804, 806 and 808). On a machine busy with other work (a CI
runner, the suite beside stress-ng) that is its right answer, and a table
that wants the file's own verdict there would fail on the machine's speed.
It is taken only where moviehost also measured the machine as slow (its
platform's check took SLOW times as long as on an idle machine, or more), so
that on a quiet machine such a verdict still fails: a player, sound device
or hang of the platform's (805, 807) is not the machine's speed.

As a module: busy_not_judged(o), line(script, where, o). As a program:
    busy_machine.py ROWS.jsonl SCRIPT WHERE
prints the line for each such row of the JSON lines (a file's object a
line) and nothing for the others.
"""
import json
import sys

MACHINE_CODES = frozenset((801, 802, 803, 804, 806, 808))
# moviehost says the platform's check was slow, and lengthens its limits, from
# this speed on
SLOW = 1.1
LINE = "NOT JUDGED ON A BUSY MACHINE "


def speed(o):
    budgets = o.get("budgets")
    value = budgets.get("speed") if isinstance(budgets, dict) else None
    return value if isinstance(value, (int, float)) else 1.0


def busy_not_judged(o):
    """The file's object is not judged for the machine's speed alone."""
    codes = o.get("codes")
    return (o.get("verdict") == "not judged" and isinstance(codes, list) and bool(codes)
            and set(codes) <= MACHINE_CODES and speed(o) >= SLOW)


def line(script, where, o):
    return "%s%s: %s: %s not judged %s on a machine %.1f times slower than an idle one: %s" % (
        LINE, script, where, str(o.get("file", "")).split("\\")[-1], o.get("codes"), speed(o),
        "; ".join(o.get("reasons") or []))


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
