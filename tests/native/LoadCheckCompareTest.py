"""tools/load-check's comparison, from JSON lines made here (its --compare):
how each loaded verdict is classed against the idle one, what the table
says, and the exit status that a pipeline reads.

  LoadCheckCompareTest.py LOAD_CHECK
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

LOAD_CHECK = sys.argv.pop(1)


def line(name, verdict, codes=(), reasons=()):
    return {"schema": 2, "kind": "file", "file": "Z:\\movies\\" + name, "verdict": verdict,
            "codes": list(codes), "reasons": list(reasons)}


PLATFORM = {"schema": 2, "kind": "platform", "passed": True, "codes": []}

# (what the file got idle, what it got under load, its class, words the row
# or the standard error must hold)
CASES = [
    ("same verdict, same codes", line("a.mp4", "plays"), line("a.mp4", "plays"), "held", None),
    ("same verdict, other codes", line("b.mp4", "partial", [430]), line("b.mp4", "partial", [430, 503]),
     "held", "codes [430, 503], idle [430]"),
    ("not judged", line("c.mp4", "plays"), line("c.mp4", "not judged", [801], ["this machine dropped 212 of 250 frames"]),
     "not judged", "dropped 212 of 250"),
    ("plays idle, does not play loaded", line("d.mp4", "plays"), line("d.mp4", "does not play", [605], ["no answer"]),
     "changed", "does not play, and plays idle"),
    ("partial loaded", line("e.mp4", "plays"), line("e.mp4", "partial", [423], ["damaged in places"]),
     "changed", "partial, idle plays: damaged in places"),
    ("plays loaded where partial idle", line("f.mp4", "partial", [501]), line("f.mp4", "plays"),
     "changed", "plays, idle partial"),
    ("a verdict word it does not know", line("g.mp4", "plays"), line("g.mp4", "maybe"),
     "changed", "a verdict this harness does not know: 'maybe'"),
    ("the same unknown word idle and loaded", line("h.mp4", "maybe"), line("h.mp4", "maybe"),
     "changed", "a verdict this harness does not know"),
    ("no line under load", line("i.mp4", "plays"), None, "changed", "no line"),
]


def write(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        for r in rows:
            f.write(json.dumps(r) + "\n")
        f.write("not a line of JSON\n")  # a run cut off mid-line: passed over


def compare(tmp, idle_rows, loaded_rows, *more):
    write(os.path.join(tmp, "idle.jsonl"), [PLATFORM] + idle_rows)
    write(os.path.join(tmp, "load.jsonl"), [PLATFORM] + loaded_rows)
    return subprocess.run([sys.executable, LOAD_CHECK, "--compare", os.path.join(tmp, "idle.jsonl"),
                           "2=" + os.path.join(tmp, "load.jsonl")] + list(more),
                          capture_output=True, text=True, timeout=60)


def row_of(stdout, name):
    rows = [l for l in stdout.splitlines() if l.startswith("| %s |" % name)]
    return rows[0] if len(rows) == 1 else None


class EachCase(unittest.TestCase):
    def test_each_case_alone(self):
        for label, idle, loaded, kind, words in CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                got = compare(tmp, [idle], [loaded] if loaded else [])
                self.assertEqual(got.returncode, 1 if kind == "changed" else 0, got.stdout + got.stderr)
                row = row_of(got.stdout, idle["file"].rsplit("\\", 1)[-1])
                self.assertIsNotNone(row, got.stdout)
                loaded_cell = row.split(" | ")[2]
                if kind == "held" and words is None:
                    self.assertEqual(loaded_cell.rstrip(" |"), loaded["verdict"])
                else:
                    self.assertTrue(loaded_cell.startswith(kind + ": "), row)
                    self.assertIn(words, got.stdout + got.stderr)
                counts = dict(held=0, changed=0)
                counts["not judged"] = 0
                counts[kind] = 1
                self.assertIn("| held, not judged, changed | | %d, %d, %d |" % (counts["held"], counts["not judged"],
                                                                           counts["changed"]), got.stdout)
                if kind == "changed":
                    self.assertIn("at 2x the cores, %s changed" % idle["file"].rsplit("\\", 1)[-1], got.stderr)

    def test_all_at_once_counts_each_class(self):
        with tempfile.TemporaryDirectory() as tmp:
            got = compare(tmp, [c[1] for c in CASES], [c[2] for c in CASES if c[2]])
            self.assertEqual(got.returncode, 1)
            held = sum(c[3] == "held" for c in CASES)
            unjudged = sum(c[3] == "not judged" for c in CASES)
            changed = sum(c[3] == "changed" for c in CASES)
            self.assertIn("2x: %d held, %d not judged, %d changed" % (held, unjudged, changed), got.stderr)
            # the rows in the order of the files, one each
            names = [l.split(" | ")[0][2:] for l in got.stdout.splitlines()
                     if l.startswith("| ") and l.split(" | ")[0][2:].endswith(".mp4")]
            self.assertEqual(names, [c[1]["file"].rsplit("\\", 1)[-1] for c in CASES])

    def test_held_and_not_judged_only_is_status_0(self):
        with tempfile.TemporaryDirectory() as tmp:
            keep = [c for c in CASES if c[3] != "changed"]
            got = compare(tmp, [c[1] for c in keep], [c[2] for c in keep])
            self.assertEqual(got.returncode, 0, got.stderr)

    def test_a_verdict_bar_in_the_reasons_keeps_the_table_whole(self):
        with tempfile.TemporaryDirectory() as tmp:
            got = compare(tmp, [line("j.mp4", "plays")], [line("j.mp4", "partial", [423], ["a | b"])])
            row = row_of(got.stdout, "j.mp4")
            self.assertIsNotNone(row)
            self.assertEqual(row.replace("\\|", "").count("|"), 4, row)

    def test_the_table_written_to_a_file_too(self):
        with tempfile.TemporaryDirectory() as tmp:
            table = os.path.join(tmp, "table.md")
            got = compare(tmp, [line("k.mp4", "plays")], [line("k.mp4", "plays")], "--table", table)
            self.assertEqual(got.returncode, 0)
            with open(table, encoding="utf-8") as f:
                self.assertEqual(f.read(), got.stdout)


class Usage(unittest.TestCase):
    CASES = [
        ("no loaded run", ["--compare", "idle.jsonl"], "--compare takes"),
        ("a load without its multiple", ["--compare", "idle.jsonl", "load.jsonl"], "--compare takes"),
        ("a file that is not there", ["--compare", "/nonexistent/idle.jsonl", "2=/nonexistent/l.jsonl"],
         "No such file"),
        ("an unknown option", ["--fast"], "no option --fast"),
        ("a load that is no number", ["--loads", "two"], "--loads takes whole multiples"),
        ("jobs out of range", ["--jobs", "0"], "--jobs takes a whole number"),
        ("an option without its value", ["--seconds"], "--seconds needs a value"),
    ]

    def test_each_mistake_said_with_status_2(self):
        for label, args, words in self.CASES:
            with self.subTest(label):
                got = subprocess.run([sys.executable, LOAD_CHECK] + args, capture_output=True, text=True, timeout=60)
                self.assertEqual(got.returncode, 2, got.stderr)
                self.assertIn(words, got.stderr)
                self.assertNotIn("Traceback", got.stderr)


if __name__ == "__main__":
    unittest.main()
