#!/usr/bin/env python3
"""The test scripts' marks of known platform faults, as they read the one
table: platform_faults.sh's marked (in force on the fault's releases only;
the platform's failure, ours, "passed unexpectedly", "not seen") and
platform_flake.sh's runs once more (only for a flake of the platform it runs
on, at most twice, each said); and busy_machine.py's rule for a file that
moviehost could not judge for the machine it ran on. No Wine: a stand-in for wine-run answers the
platform's name and plays a program that fails as each case says.

    PlatformFaultScriptsTest.py TESTS_WINDOWS_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

scripts = os.path.abspath(sys.argv[1])
errors = []


def check(what, got, expected):
    if got != expected:
        errors.append("%s: got %r, expected %r" % (what, got, expected))


# marked FAULT SIGNATURE CHECK: (release, fault, the signature holds, the
# check fails) -> failures counted, and the line that says what the mark made of it
MARKED = [
    ("wine-10.0", "wine10-rectangle", True, True, 0, "KNOWN PLATFORM FAULT wine-10.0 wine10-rectangle in "),
    ("wine-10.0.2", "wine10-rectangle", True, True, 0, "KNOWN PLATFORM FAULT wine-10.0.2 wine10-rectangle in "),
    ("wine-10.0", "wine10-rectangle", False, True, 2, "FAIL: the check above is marked"),
    ("wine-10.0", "wine10-rectangle", True, False, 1, "FAIL: marked with the known platform fault wine10-rectangle"),
    ("wine-10.0", "wine10-video-meta", True, False, 0, "PLATFORM FAULT NOT SEEN wine-10.0 wine10-video-meta in "),
    ("wine-8.0", "wine10-rectangle", True, True, 1, "FAIL: the check"),
    ("wine-8.0", "wine10-rectangle", True, False, 0, None),
    ("wine-8.0", "wine-exit-kill", True, True, 0, "KNOWN PLATFORM FAULT wine-8.0 wine-exit-kill in "),
    ("wine-10.0", "none", True, True, 1, "FAIL: the check"),
    ("wine-10.0", "wine10-no-such-fault", True, True, 1, "FAIL: the check"),
]
for release, fault, signature, fails, failures, line in MARKED:
    script = """
platform_fault_py='%s/platform_fault.py'
. '%s/platform_faults.sh'
failures=0
platform_version='%s'
the_check() { %s; }
marked '%s' '%s' the_check
echo "failures=$failures"
""" % (scripts, scripts, release, 'fail "the check"' if fails else ":", fault, "true" if signature else "false")
    out = subprocess.run(["sh", "-c", script], capture_output=True, text=True).stdout.splitlines()
    what = "marked %s on %s (signature %s, check %s)" % (fault, release, signature, "fails" if fails else "passes")
    check(what + ": failures", out[-1] if out else None, "failures=%d" % failures)
    said = [l for l in out[:-1] if not l.startswith("FAIL (marked")]
    check(what + ": its line", next((l[:len(line)] for l in said if line and l.startswith(line)), None) if line else
          (said[0] if said else None), line)

# platform_flake.sh: (release, what the program prints when it fails, runs
# that fail) -> runs made, exit status, retry lines
X_SHM = ("X Error of failed request:  BadValue (integer parameter out of range for operation)\n"
         "  Major opcode of failed request:  130 (MIT-SHM)\n"
         "  Minor opcode of failed request:  3 (X_ShmPutImage)")
X_OTHER = ("X Error of failed request:  BadValue (integer parameter out of range for operation)\n"
           "  Minor opcode of failed request:  1 (X_CreateWindow)")
FLAKES = [
    ("wine-8.0", X_SHM, 1, 2, 0, 1),
    ("wine-8.0", X_SHM, 2, 3, 0, 2),
    ("wine-8.0", X_SHM, 3, 3, 1, 2),  # at most twice more
    ("wine-8.0", "free(): invalid pointer", 1, 2, 0, 1),
    ("wine-8.0.1", "X Error of failed request:  BadShmSeg (invalid shared segment parameter)", 1, 2, 0, 1),
    ("wine-8.0", X_OTHER, 1, 1, 1, 0),  # not Wine's own SHM error
    ("wine-8.0", "Expected equality of these values", 1, 1, 1, 0),
    ("wine-10.0", X_SHM, 1, 1, 1, 0),  # a flake of Wine 8.0's only
    ("wine-10.0", "free(): invalid pointer", 1, 1, 1, 0),
]
def wine_run(work, runs):
    """A stand-in for wine-run in WORK: it answers the platform's name, counts
    the runs of the program in $FAKE_COUNT and then does as RUNS says (sh)."""
    path = os.path.join(work, "wine-run")
    with open(path, "w") as f:
        f.write("""#!/bin/sh
case "$1" in *PlatformVersion*) echo "$FAKE_RELEASE"; exit 0 ;; esac
n=$(cat "$FAKE_COUNT" 2>/dev/null || echo 0); n=$((n + 1)); echo $n >"$FAKE_COUNT"
""" + runs)
    os.chmod(path, 0o755)
    return path


with tempfile.TemporaryDirectory() as work:
    run = wine_run(work, """if [ "$n" -le "$FAKE_FAILS" ]; then printf '%s\\n' "$FAKE_OUT"; exit 1; fi
echo "[  PASSED  ] 1 test."
""")
    for release, printed, failing, runs, status, retries in FLAKES:
        count = os.path.join(work, "count")
        if os.path.exists(count):
            os.remove(count)
        env = dict(os.environ, FAKE_RELEASE=release, FAKE_OUT=printed, FAKE_FAILS=str(failing), FAKE_COUNT=count)
        p = subprocess.run(["sh", os.path.join(scripts, "platform_flake.sh"), run, "PlatformVersion.exe", "Prog.exe"],
                           capture_output=True, text=True, env=env, timeout=60)
        what = "platform_flake.sh on %s, %d failing run(s) printing %r" % (release, failing, printed.split("\n")[0])
        check(what + ": runs", int(open(count).read()), runs)
        check(what + ": exit status", p.returncode, status)
        lines = [l for l in p.stdout.splitlines() if l.startswith("PLATFORM FLAKE RETRY Prog on %s: " % release)]
        check(what + ": retry lines", len(lines), retries)

# platform_flake.sh --hang wine-preroll-hang: (release, the backtraces hold
# the fault's signature, runs that hang) -> runs made, exit status, retry
# lines, the line that ended a hung run. A run that hangs prints a line and
# then nothing for 8 s, and fails unless it was ended.
# (the build path's \t and \b, which sh's echo would take for escapes)
PRELOAD = "=>0 0x04ae8309 wg_parser_connect+0x49(parser=<is not available>) [Z:\\tmp\\build\\dlls\\winegstreamer\\main.c:107]"
HANGS = [
    ("wine-8.0", PRELOAD, 1, 2, 0, 1, True),
    ("wine-10.0", PRELOAD, 1, 2, 0, 1, True),
    ("wine-8.0", PRELOAD, 3, 3, 137, 2, True),  # at most twice more
    ("wine-9.0", PRELOAD, 1, 1, 137, 0, True),  # a release the fault was not measured on: it stands
    ("wine-8.0", "=>0 0x7bc5f3a2 NtWaitForSingleObject+0xa in ntdll", 1, 1, 1, 0, False),  # a slow run, not the fault
    ("wine-8.0", PRELOAD, 0, 1, 0, 0, False),
]
with tempfile.TemporaryDirectory() as work:
    run = wine_run(work, """echo "case: a file cut off half way"
if [ "$n" -le "$FAKE_HANGS" ]; then sleep 8; echo "[  FAILED  ] 1 test."; exit 1; fi
echo "[  PASSED  ] 1 test."
""")
    with open(os.path.join(work, "winedbg"), "w") as f:
        f.write('#!/bin/sh\nprintf "Backtracing for thread 0024 in process 0020\\n%s\\n" "$FAKE_BT"\n')
    os.chmod(os.path.join(work, "winedbg"), 0o755)
    for release, bt, hanging, runs, status, retries, ended in HANGS:
        count = os.path.join(work, "count")
        if os.path.exists(count):
            os.remove(count)
        env = dict(os.environ, FAKE_RELEASE=release, FAKE_BT=bt, FAKE_HANGS=str(hanging), FAKE_COUNT=count,
                   MOVIE_HANG_SILENCE="2", MOVIE_HANG_AGAIN="1", MOVIE_WINEPREFIX=work,
                   PATH=work + os.pathsep + os.environ["PATH"])
        p = subprocess.run(["sh", os.path.join(scripts, "platform_flake.sh"), "--hang", "wine-preroll-hang", run,
                            "PlatformVersion.exe", "Prog.exe"], capture_output=True, text=True, env=env, timeout=120)
        what = "platform_flake.sh --hang on %s, %d hanging run(s), backtrace %r" % (release, hanging, bt[:30])
        check(what + ": runs", int(open(count).read()), runs)
        check(what + ": exit status", p.returncode, status)
        lines = [l for l in p.stdout.splitlines()
                 if l.startswith("PLATFORM FLAKE RETRY Prog on %s: wine-preroll-hang, " % release)]
        check(what + ": retry lines", len(lines), retries)
        check(what + ": retry lines quote the backtrace's line as it is", all(("(%s)" % bt) in l for l in lines), True)
        check(what + ": said hung and ended", any(l.startswith("platform_flake.sh: Prog has printed nothing for ") and
                                                  (": %s: ended" % bt) in l and l.endswith(": ended")
                                                  for l in p.stdout.splitlines()), ended)

# wine_exit.sh: (release, exit status, the output whole) -> taken for the
# platform's fault, and the line that says which
EXITS = [
    ("wine-8.0", 137, True, "wine-exit-kill"),
    ("wine-10.0", 137, True, "wine-exit-kill"),
    ("wine-8.0", 139, True, "wine-8.0-exit-segv"),
    ("wine-10.0", 139, True, None),  # measured on Wine 8.0 only
    ("wine-8.0", 139, False, None),  # the output cut short: the status stands
    ("wine-8.0", 137, False, None),
    ("wine-8.0", 134, True, None),
    ("wine-8.0", 1, True, None),
]
with tempfile.TemporaryDirectory() as work:
    wine = os.path.join(work, "wine")
    with open(wine, "w") as f:
        f.write('#!/bin/sh\necho "$FAKE_RELEASE (Debian)"\n')
    os.chmod(wine, 0o755)
    for release, status, whole, fault in EXITS:
        script = ". '%s/wine_exit.sh'; wine_exit_killed %d '%s' Prog && echo taken" % (scripts, status, "true" if whole else "false")
        env = dict(os.environ, FAKE_RELEASE=release, PATH=work + os.pathsep + os.environ["PATH"])
        out = subprocess.run(["sh", "-c", script], capture_output=True, text=True, env=env, timeout=60,
                             cwd=scripts).stdout.splitlines()  # (wine_exit.sh finds the table beside $0)
        what = "wine_exit_killed on %s, status %d, output %s" % (release, status, "whole" if whole else "cut short")
        check(what + ": taken", out[-1:] == ["taken"], fault is not None)
        if fault:
            check(what + ": its line", bool(out) and out[0].startswith("KNOWN PLATFORM FAULT %s %s in Prog: " % (release, fault)), True)

# busy_machine.py: (verdict, codes) -> taken as a file the machine was too
# busy to judge; and the program's lines
sys.path.insert(0, scripts)
import busy_machine  # noqa: E402
BUSY = [
    ("not judged", [802], True),
    ("not judged", [801, 806, 808], True),
    ("not judged", [803, 804], True),
    ("not judged", [805], False),  # a player that hung is not the machine's speed
    ("not judged", [807], False),  # nor a sound device that others held
    ("not judged", [802, 850], False),  # nor a platform's fault beside it
    ("not judged", [], False),
    ("not judged", None, False),
    ("partial", [802], False),
    ("plays", [], False),
]
rows = []
for verdict, codes, taken in BUSY:
    o = {"kind": "file", "file": "Z:\\m\\a.mp4", "verdict": verdict, "codes": codes, "reasons": ["r"]}
    rows.append(o)
    check("busy_not_judged %s %s" % (verdict, codes), busy_machine.busy_not_judged(o), taken)
with tempfile.TemporaryDirectory() as work:
    jsonl = os.path.join(work, "rows.jsonl")
    with open(jsonl, "w", encoding="utf-8") as f:
        f.write("\n".join(map(json.dumps, rows)) + "\nnot json\n{\"kind\": \"platform\"}\n")
    out = subprocess.run([sys.executable, os.path.join(scripts, "busy_machine.py"), jsonl, "T.sh", "corpus"],
                         capture_output=True, text=True, timeout=60)
    said = out.stdout.splitlines()
    check("busy_machine.py: status", out.returncode, 0)
    check("busy_machine.py: lines", len(said), sum(1 for case in BUSY if case[2]))
    check("busy_machine.py: first line", said[0] if said else None,
          "NOT JUDGED ON A BUSY MACHINE T.sh: corpus: a.mp4 not judged [802]: r")

# picture_not_judged: (verdict, codes, coverage) -> its own verdict stands,
# its picture left to the machine
PICTURE = [
    ("partial", [808, 305], None, True),
    ("partial", [808, 305], 1.0, False),  # a picture seen is judged as any other
    ("partial", [802, 305], None, False),  # only a first picture not due yet leaves none
    ("not judged", [808], None, False),  # not judged at all: busy_not_judged's
    ("plays", [], None, False),
    ("partial", None, None, False),
]
for verdict, codes, coverage, taken in PICTURE:
    o = {"kind": "file", "file": "Z:\\m\\c.avi", "verdict": verdict, "codes": codes, "coverage": coverage,
         "reasons": ["r", "s"]}
    check("picture_not_judged %s %s %s" % (verdict, codes, coverage), busy_machine.picture_not_judged(o), taken)
check("picture_line", busy_machine.picture_line("T.sh", "quick", {"file": "Z:\\m\\c.avi", "verdict": "partial",
                                                                  "reasons": ["r", "s"]}),
      "NOT JUDGED ON A BUSY MACHINE T.sh: quick: c.avi: its picture not judged [808], its verdict partial: r; s")

# machine_said: a code of the machine's among any others, for two runs of one
# file that are then not held to each other
for codes, said in (([802, 501], True), ([501], False), ([805], False), (None, False)):
    check("machine_said %s" % codes, busy_machine.machine_said({"codes": codes}), said)
check("not_compared_line", busy_machine.not_compared_line("T.sh", "jobs", {"file": "Z:\\m\\c.mp4", "verdict": "partial",
                                                                            "codes": [802, 501]}),
      "NOT JUDGED ON A BUSY MACHINE T.sh: jobs: c.mp4: partial [802, 501] in one of the two runs: their lines are not compared")

print("\n".join(errors) if errors else "every case as the table has it")
sys.exit(1 if errors else 0)
