#!/bin/sh
# moviehost's report as a studio uses it: the fixes it suggests, run with
# ffmpeg, give files that play; the JSON lines of three runs merge into the
# report of one run over all their files; a page of 500 rows, made from JSON,
# keeps its layout in a real browser at 1280 and 1920 wide.
#   moviehost_report_test.sh WINE_RUN MOVIEHOST_EXE MEDIA_DIR WORK_DIR FFMPEG CHROMIUM
set -u
wine_run="$1"; exe="$2"; media="$3"; work="$4"; ffmpeg="$5"; chromium="$6"
ffprobe="$(dirname "$ffmpeg")/ffprobe"

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
# Known platform faults (platform_faults.sh): moviehost names the platform's
# own faults with codes of their own, and those are the signatures here.
. "$(dirname "$0")/platform_faults.sh"
# a screen that holds four players' windows side by side (the fixes' checks),
# for every program run here: the desktop of the prefix they share is as
# large as the screen of the first to start while its wineserver lives
export MOVIE_XVFB_SIZE=2200x1700
platform_faults_init "$wine_run" "$(dirname "$exe")/PlatformVersion.exe"

rm -rf "$work"; mkdir -p "$work"

# MOVIEHOST_TEST_PART=fixes runs the fixes alone, =pages the shards, the notes
# and the 500 rows alone (two ctest tests side by side); unset, both.
part="${MOVIEHOST_TEST_PART:-all}"

if [ "$part" != pages ]; then
# The corpus's files that need re-encoding: one of each kind the fix table
# has a command for, and the widths this platform draws skewed.
bad="$work/bad"; mkdir -p "$bad"
for f in check-rotated.mp4 check-width854.mp4 check-width853.webm check-width250.mp4 check-late-video.mp4 \
    check-shifted-times.mp4 check-unfilled.avi check-image.mp4 check-two-videos.mp4 check-1080p.mp4 \
    check-mpeg1.mpg check-4k.mp4 check-bytes-after.mp4 check-noidx1.avi check-width1366.mp4; do
    cp "$media/$f" "$bad/" || fail "fixes: no $f in the corpus"
done
# what the file asks for beyond one picture and one sound track
for f in check-edit-trimmed.mp4 check-two-sounds.mp4 check-two-sounds-matroska.mkv check-ima-adpcm.avi; do
    cp "$media/$f" "$bad/" || fail "fixes: no $f in the corpus"
done
# a sound device (a null ALSA device), so that the sound tracks a graph
# plays are seen, for these files and for what their fixes make
mkdir -p "$work/sound-home"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/sound-home/.asoundrc"

check() {  # check NAME FILE...: JSON lines in $work/NAME.jsonl
    name="$1"; shift
    step "$name: moviehost check --json --jobs 4 of $# files"
    args=""
    for f in "$@"; do args="$args $(winpath "$f")"; done
    # --timeout 120: each player may take 135 s to answer, not the 23 s
    # moviehost gives a movie of 2 s, which check-unfilled.avi's ran past under
    # Wine 10 with the whole suite at once (every file here ends or fails
    # long before 120 s). Four at once, on a screen that holds their windows
    # side by side: the verdicts are those of one at a time (MoviehostJobsTest),
    # and a file the busy machine could not judge is checked again alone.
    # shellcheck disable=SC2086
    HOME="$work/sound-home" "$wine_run" "$exe" check --timeout 120 --json --jobs 4 $args \
        >"$work/$name.jsonl" 2>"$work/$name.err"
}

# the player of a picture that changes size hangs until it is stopped:
# checked apart with a short time limit (its player is stopped after 20 s),
# its line after the others', its fixed file beside theirs. After them, not
# beside them: a second check at once would have an X server of its own in
# this prefix, and under Wine 10 the players of a prefix on two X servers
# die of X errors on each other's (wine10-two-screens).
check bad "$bad"/*
cp "$media/check-size-change.avi" "$bad/" || fail "fixes: no check-size-change.avi in the corpus"
"$wine_run" "$exe" check --timeout 5 --json "$(winpath "$bad/check-size-change.avi")" 2>>"$work/bad.err" |
    tail -n +2 >>"$work/bad.jsonl"
# each file: the code it must have, the fix's code; every fix command is run.
# Where the ignored rectangle is in force (wine10-rectangle), every movie is
# partial with the platform's 430 and a file's own fault of the picture cannot
# show beside it: such a file has no fix of its own, and gets the command the
# others got with its own paths (the command is the same for every file), so
# that the re-encoded files are checked on every platform.
# Where wine10-video-meta is in force, GStreamer may end the player of the
# 854x480 file before it answers: the file is then not judged (850, the
# reason naming the fault), and gets the others' command too.
python3 - "$work/bad.jsonl" "$work/fixes.sh" "$ffmpeg" "$platform_version" "$(fault_platform wine10-rectangle)" \
    "$(fault_platform wine10-video-meta)" "$work/bad.err" "$(dirname "$0")" <<'PY' || fail "fixes: the checked files do not carry their fixes"
import json, re, shlex, sys
sys.path.insert(0, sys.argv[8])
import busy_machine
lines, script, ffmpeg = open(sys.argv[1], encoding="utf-8").read().splitlines(), sys.argv[2], sys.argv[3]
platform, rectangle = sys.argv[4], sys.argv[5] == sys.argv[4]
video_meta = sys.argv[6] == platform
table = {  # file: a code its fix must answer (or one of several)
    "check-rotated.mp4": 409, "check-1080p.mp4": 407, "check-mpeg1.mpg": 201, "check-image.mp4": 503,
    "check-late-video.mp4": 210, "check-shifted-times.mp4": 908, "check-two-videos.mp4": 402,
    "check-unfilled.avi": 910,
    # the player runs out of memory with it (601, 602), or decodes it and it
    # is larger than the window (407): Debian 12's Wine 8.0 has done both
    "check-4k.mp4": (601, 602, 407),
    "check-width854.mp4": 421, "check-width853.webm": 421, "check-width250.mp4": 421,
    # complete files with something past their movie (notes), and a picture
    # both larger than the window and skewed, whose one command mends both
    "check-bytes-after.mp4": 921, "check-noidx1.avi": 922, "check-width1366.mp4": (407, 421),
    "check-edit-trimmed.mp4": 209, "check-two-sounds.mp4": 208, "check-two-sounds-matroska.mkv": 208,
    "check-ima-adpcm.avi": 207, "check-size-change.avi": 211,
}
errors, commands, borrowed, met = [], [], [], []
seen = set()
template = None
for line in lines:
    o = json.loads(line)
    if o.get("kind") != "file": continue
    name = o["file"].split("\\")[-1]
    seen.add(name)
    code = table.get(name, "unknown")
    fixes = {f["code"]: f for f in o["fixes"]}
    if code == "unknown": errors.append("a file not in the table: " + name); continue
    codes = code if isinstance(code, tuple) else (code,)
    given = o["codes"] + o["warning_codes"]
    before = len(errors)
    # a machine too busy to judge the file: said, and its fix is the others'
    # command, so that its re-encoded file is checked as theirs are
    if busy_machine.busy_not_judged(o):
        print(busy_machine.line("moviehost_report_test.sh", "fixes", o))
        borrowed.append(o["file"]); continue
    if not set(codes) & set(given): errors.append("%s: none of %s in %s" % (name, codes, given))
    for c in set(codes) & set(given):
        if c not in fixes or not fixes[c]["command"]: errors.append("%s: no command for %d: %s" % (name, c, o["fixes"]))
    for f in o["fixes"]:
        # the line for sh read back by a POSIX reader (Python's shlex) as the
        # list a pipeline runs; the corpus's names are plain, so the one line
        # for every shell is there beside the other forms, or no form is
        if (f["command"] is None) != (f["argv"] is None) or (f["argv"] is None) != (f["sh"] is None) or \
                (f["sh"] is None) != (f["powershell"] is None):
            errors.append("%s: %d: the forms of the command disagree: %s" % (name, f["code"], f))
        elif f["sh"] is not None and shlex.split(f["sh"]) != f["argv"]:
            errors.append("%s: %d: sh reads %s, not %s" % (name, f["code"], shlex.split(f["sh"]), f["argv"]))
    command = next((f["command"] for f in o["fixes"] if f["command"]), None)
    if command and not template: template = (o["file"], command)
    if video_meta and name == "check-width854.mp4":
        if len(errors) > before and o["codes"] == [850] and "wine10-video-meta" in " ".join(o["reasons"]):
            del errors[before:]
            print("KNOWN PLATFORM FAULT %s wine10-video-meta in moviehost_report_test.sh: fixes: %s: its player ended "
                  "before it answered, not judged (850): %s" % (platform, name, " ".join(o["reasons"])))
            borrowed.append(o["file"]); continue
        print("PLATFORM FAULT NOT SEEN %s wine10-video-meta in moviehost_report_test.sh: fixes: %s got its own verdict "
              "in this run (the fault shows in some runs only)" % (platform, name))
    if rectangle and len(errors) > before and o["codes"] == [430]:
        del errors[before:]
        met.append(name)
        print("KNOWN PLATFORM FAULT %s wine10-rectangle in moviehost_report_test.sh: fixes: %s is partial with the "
              "platform's 430 alone, not %s" % (platform, name, " or ".join(map(str, codes))))
        if not command: borrowed.append(o["file"]); continue
    if command: commands.append(command)
def stem(f): return f[:f.rindex(".")] if "." in f.split("\\")[-1] else f
for f in borrowed:
    if not template: errors.append("no file got a command, for " + f); continue
    given, command = template
    quoted = ('"%s"' % given, '"%s-reencoded.mp4"' % stem(given))
    if any(command.count(q) != 1 for q in quoted): errors.append("the paths are not in the command: " + command); continue
    commands.append(command.replace(quoted[0], '"%s"' % f).replace(quoted[1], '"%s-reencoded.mp4"' % stem(f)))
if rectangle and not met:
    errors.append("marked with the known platform fault wine10-rectangle of %s, but every file has its own code: "
                  "drop the mark" % platform)
script_lines = []
for command in commands:
    # the command as printed, with the Windows paths made this machine's
    unix = re.sub(r'"Z:(\\[^"]*)"', lambda m: "'" + m.group(1).replace("\\", "/") + "'", command)
    if not unix.startswith("ffmpeg "): errors.append("the command is not ffmpeg's: " + command)
    script_lines.append(unix.replace("ffmpeg ", ffmpeg + " -nostdin -loglevel error -y ", 1))
missing = set(table) - seen
if missing: errors.append("not checked: " + ", ".join(sorted(missing)))
open(script, "w").write("\n".join(script_lines) + "\n")
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY
sh -e "$work/fixes.sh" || fail "fixes: a suggested command failed"
set -- "$bad"/*-reencoded.mp4
[ "$#" = 20 ] || fail "fixes: $# files re-encoded, expected 20"
check fixed "$@"
# each file's verdict, whether any still needs fixing, and whether the
# machine was too busy to judge it (said here); the verdicts' check and the
# fixes' check read this
python3 - "$work/fixed.jsonl" "$work/fixed.table" "$(dirname "$0")" <<'PY' || fail "fixes: the re-encoded files' lines are not read"
import json, sys
sys.path.insert(0, sys.argv[3])
import busy_machine
with open(sys.argv[2], "w", encoding="utf-8") as table:
    for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
        o = json.loads(line)
        if o.get("kind") != "file": continue
        busy = busy_machine.busy_not_judged(o)
        if busy: print(busy_machine.line("moviehost_report_test.sh", "fixed", o))
        table.write("%s|%s|%s|%s|%s|%s|%s\n" % (
            o["file"].split("\\")[-1], o["verdict"], " ".join(map(str, o["codes"])),
            " ".join(map(str, o["warning_codes"])), "; ".join(o["reasons"]),
            "; ".join(f["words"] for f in o["fixes"]), "busy" if busy else ""))
PY
cut -d'|' -f1-4 "$work/fixed.table"
[ "$(wc -l <"$work/fixed.table")" = 20 ] || fail "fixes: $(wc -l <"$work/fixed.table") re-encoded files checked, expected 20"
fixed_plays() {
    while IFS='|' read -r name verdict codes notes reasons fixes busy; do
        [ "$verdict" = plays ] || [ "$busy" = busy ] || fail "fixes: $name: $verdict: $reasons"
    done <"$work/fixed.table"
}
# the ignored rectangle makes every movie partial (430, the platform's): the
# mark holds where each file that does not play is partial for that alone
only_rectangle() {
    ! awk -F'|' '$2 != "plays" && $7 != "busy" && ($2 != "partial" || $3 != "430")' "$work/fixed.table" | grep -q .
}
marked wine10-rectangle only_rectangle fixed_plays
while IFS='|' read -r name verdict codes notes reasons fixes busy; do
    [ -z "$fixes" ] || fail "fixes: $name still needs fixing: $fixes"
done <"$work/fixed.table"
# what the command promises of the picture: fits 800x600, width a multiple of 8, from zero
for f in "$@"; do
    "$ffprobe" -v error -select_streams v -show_entries stream=width,height,start_time,pix_fmt,codec_name \
        -of csv=p=0 "$f" | while IFS=, read -r codec width height pix start; do
        [ "$codec" = h264 ] && [ "$pix" = yuv420p ] && [ "$width" -le 800 ] && [ "$height" -le 600 ] &&
            [ $((width % 8)) = 0 ] && [ "$start" = 0.000000 ] ||
            echo "FAIL: fixes: $(basename "$f") is $codec $pix ${width}x$height from $start"
    done
done | tee "$work/probe.out"
[ -s "$work/probe.out" ] && fail "fixes: a re-encoded file is not what the command promises"
fi

if [ "$part" != fixes ]; then

# Shards: one run over six files, and three runs over two each, as a CI
# matrix gives them, each with its report folder and its JSON lines in it;
# the third run's lines are kept elsewhere, so that its sheets are found in
# the folder --contact-sheets names.
files="$media/quarters.mp4 $media/check-rotated.mp4 $media/check-mpeg1.mpg $media/check-1080p.mp4
       $media/check-width250.mp4 $work/missing.mp4"
run() {  # run FOLDER JSON FILE... [-- OPTION...]: check --quick --json --report FOLDER, its lines into JSON
    folder="$1"; json="$2"; shift 2
    step "$(basename "$folder"): moviehost check --quick of $# files"
    args=""
    while [ $# -gt 0 ] && [ "$1" != "--junit" ]; do args="$args $(winpath "$1")"; shift; done
    # shellcheck disable=SC2086
    "$wine_run" "$exe" check --quick --json --report "$(winpath "$folder")" "$@" $args >"$json" 2>"$json.err"
}
mkdir -p "$work/one" "$work/shard1" "$work/shard2" "$work/shard3" "$work/lines"
# One after another, as on the separate machines of a CI matrix: runs at once
# would share this prefix's wineserver and desktop, each with an X server of
# its own (wine-run), and under Wine 10 their players die of X errors on each
# other's servers (docs/platform-notes.md).
# shellcheck disable=SC2086
set -- $files
run "$work/one" "$work/one/check.jsonl" "$@" --junit "$(winpath "$work/one/check.xml")" --csv "$(winpath "$work/one/check.csv")"
run "$work/shard1" "$work/shard1/check.jsonl" "$1" "$4"
run "$work/shard2" "$work/shard2/check.jsonl" "$2" "$6"
run "$work/shard3" "$work/lines/shard3.jsonl" "$3" "$5"
merge() {  # merge NAME [--contact-sheets DIR] JSON... [--junit FILE --csv FILE]: moviehost report --out $work/NAME; its status in $status
    name="$1"; shift
    step "$name: moviehost report of $# files"
    args=""
    if [ "$1" = --contact-sheets ]; then args="--contact-sheets $(winpath "$2")"; shift 2; fi
    while [ $# -gt 0 ] && [ "$1" != "--junit" ]; do args="$args $(winpath "$1")"; shift; done
    status=0
    # shellcheck disable=SC2086
    "$wine_run" "$exe" report --out "$(winpath "$work/$name")" "$@" $args >"$work/$name.out" 2>"$work/$name.err" || status=$?
}
merge merged --contact-sheets "$work/shard3" "$work/shard1/check.jsonl" "$work/shard2/check.jsonl" "$work/lines/shard3.jsonl" \
    --junit "$(winpath "$work/merged.xml")" --csv "$(winpath "$work/merged.csv")"
[ "$status" = 1 ] || fail "shards: exit status $status, expected 1 (files that do not play)"
grep -qF "6 files: " "$work/merged.out" || { fail "shards: the summary does not count 6 files"; cat "$work/merged.out" "$work/merged.err"; }
# same rows (file, verdict, codes, a sheet or none) and same counts as the one run's own report
python3 - "$work/one/index.html" "$work/merged/index.html" "$work/merged" <<'PY' || fail "shards: the merged report is not the one run's"
import os, re, sys
def read(path):
    page = open(path, encoding="utf-8").read()
    rows = re.findall(r'<tr data-codes="([0-9 ]*)"><td class="file">.*?<div class="path">(.*?)</div>.*?'
                      r'class="verdict ([a-z-]+)".*?<td class="sheet">(.*?)</td>', page)
    rows = [(path.replace("<wbr>", ""), verdict, codes, re.findall(r'src="([^"]+)"', sheet)) for codes, path, verdict, sheet in rows]
    counts = re.search(r'<p id="counts">(.*?)</p>', page).group(1)
    faults = re.findall(r'<li data-code="(\d+)"><b>(\d+) files?</b>', page)
    return rows, counts, faults, page
one, merged = read(sys.argv[1]), read(sys.argv[2])
errors = []
if len(one[0]) != 6: errors.append("the one run's report has %d rows, not 6" % len(one[0]))
for what, a, b in zip(("rows", "counts", "faults"), one, merged):
    if a != b: errors.append("%s differ:\n  one run: %s\n  merged:  %s" % (what, a, b))
if 'id="notes"' in merged[3]: errors.append("the merged report has notes: " + re.search(r'<ul id="notes">(.*?)</ul>', merged[3]).group(1))
for row in merged[0]:
    for sheet in row[3]:
        if not os.path.isfile(os.path.join(sys.argv[3], sheet)): errors.append("no sheet %s in the merged folder" % sheet)
if sum(1 for r in merged[0] if r[3]) < 4: errors.append("fewer than 4 rows have sheets: %s" % merged[0])
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY

# JUnit XML as a CI system reads it (Debian's python3-junitparser) and CSV as
# Python's csv module does: a test case and a row a file, each saying what its
# JSON line says; report writes the same from the shards' lines.
/usr/bin/python3 - "$work/one/check.jsonl" "$work/one/check.xml" "$work/one/check.csv" "$work/merged.xml" "$work/merged.csv" \
    "$work/shard1/check.jsonl" "$work/shard2/check.jsonl" "$work/lines/shard3.jsonl" <<'PY' || fail "junit/csv: they do not say what the JSON lines say (above)"
import csv, json, sys
from junitparser import JUnitXml, Failure, Skipped, Properties
def objects(*paths):
    return [json.loads(l) for p in paths for l in open(p, encoding="utf-8") if '"kind":"file"' in l]
# the check's own lines, and the shards' that the report merged (other runs: other timings)
runs = {"check": objects(sys.argv[1]), "report": objects(*sys.argv[6:9])}
errors = []
def figure(v):
    return "" if v is None else repr(float(v)).removesuffix(".0")
def junit(path):
    cases = {}
    for suite in JUnitXml.fromfile(path):
        for case in suite:
            props = [p for ps in case.iterchildren(Properties) for p in ps]
            # a file not judged is skipped, with the message a failure has
            failures = [r for r in case.result if isinstance(r, (Failure, Skipped))]
            cases[case.name] = (
                [int(p.value) for p in props if p.name == "code"],
                [int(p.value) for p in props if p.name == "warning_code"],
                failures[0].message if failures else None)
    return cases
def rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        table = list(csv.reader(f))
    if table[0] != ["file", "verdict", "codes", "length", "end", "coverage", "reasons"]:
        errors.append("%s: header %s" % (path, table[0]))
    return {r[0]: r[1:] for r in table[1:]}
for source, xml, table in (("check", sys.argv[2], sys.argv[3]), ("report", sys.argv[4], sys.argv[5])):
    cases, got, lines = junit(xml), rows(table), runs[source]
    if len(cases) != len(lines) or len(got) != len(lines):
        errors.append("%s: %d test cases, %d CSV rows for %d files" % (source, len(cases), len(got), len(lines)))
    for o in lines:
        f = o["file"]
        result = o["verdict"] + "".join((": " if i == 0 else "; ") + r for i, r in enumerate(o["reasons"]))
        want = (o["codes"], o["warning_codes"], None if o["verdict"] == "plays" else result)
        if cases.get(f) != want: errors.append("%s junit %s: %s, not %s" % (source, f, cases.get(f), want))
        row = [o["verdict"], " ".join(map(str, o["codes"])), figure(o["length_s"]), figure(o["end_s"]),
               figure(o["coverage"]), "; ".join(o["reasons"])]
        if got.get(f) != row: errors.append("%s csv %s: %s, not %s" % (source, f, got.get(f), row))
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY

# A file checked twice (the later line stands, and the page says so), a line
# that is not JSON, a JSON file that is not there: named, and the rest read.
cp "$work/shard1/check.jsonl" "$work/shard1/again.jsonl"
printf '{"schema":2,"kind":"file","file":"cut off\n' >>"$work/shard1/again.jsonl"
merge notes "$work/shard1/check.jsonl" "$work/shard2/check.jsonl" "$work/shard1/again.jsonl" "$work/gone.jsonl"
[ "$status" = 1 ] || fail "notes: exit status $status, expected 1"
for text in "4 files: " "note: Z:" "quarters.mp4: checked in " "; the later line stands" \
    "again.jsonl line 4: not JSON" "gone.jsonl: the file does not exist" "1 line was not read"; do
    grep -qF -- "$text" "$work/notes.out" || { fail "notes: missing '$text'"; cat "$work/notes.out"; }
done
grep -qF "the later line stands</li>" "$work/notes/index.html" || fail "notes: the page does not say which line stands"

# Lines from anywhere: sheets named by paths elsewhere (a readable file, a
# PNG outside), a sheet beside the lines that is not a PNG, one that is a
# FIFO, a name that is not a PNG's; figures no check can have measured; a
# JSON file that is a FIFO. Nothing but the PNG beside the lines is taken,
# every line and sheet set aside is named, the page's figures are sane.
lines="$work/hostile-lines"
mkdir -p "$lines" "$work/elsewhere"
printf 'secret of another folder\n' >"$work/elsewhere/secret.txt"
for sheet in "$work/one/"*.png; do
    cp "$sheet" "$lines/good.png"; cp "$sheet" "$work/elsewhere/outside.png"; break
done
printf 'not a picture\n' >"$lines/fake.png"
mkfifo "$lines/fifo.png" "$lines/fifo.jsonl"
python3 - "$lines/lines.jsonl" "$(winpath "$work/elsewhere")" <<'PY'
import json, sys
out, elsewhere = open(sys.argv[1], "w", encoding="utf-8"), sys.argv[2]
def line(name, sheet=None, **figures):
    o = {"schema": 2, "kind": "file", "file": "C:\\movies\\" + name, "verdict": "plays", "reasons": [], "codes": [],
         "params": [], "length_s": 4.0, "end_s": 4.05, "coverage": 1.0, "warnings": [], "warning_codes": [],
         "warning_params": [], "sheet": sheet, "fixes": []}
    o.update(figures)
    out.write(json.dumps(o) + "\n")
line("good.mp4", "D:\\ci\\good.png")                        # line 1: taken, from beside the lines
line("secret.mp4", elsewhere + "\\secret.txt")              # 2: not a PNG's name, and elsewhere
line("outside.mp4", elsewhere + "\\outside.png")            # 3: a PNG, but elsewhere: looked for beside only
line("fake.mp4", "fake.png")                                # 4: beside, not a PNG
line("fifo.mp4", "fifo.png")                                # 5: beside, a FIFO
line("index.mp4", "index.html")                             # 6: would overwrite the page
line("minus-zero.mp4", length_s=-0.0, end_s=0.0)            # 7: read, shown as 0.00 s
line("huge.mp4", coverage=1e300)                            # 8: refused
line("negative.mp4", length_s=-5)                           # 9: refused
line("endless.mp4", end_s=1e300)                            # 10: refused
PY
merge hostile "$lines/lines.jsonl" "$lines/fifo.jsonl"
[ "$status" = 1 ] || fail "hostile: exit status $status, expected 1 (lines refused)"
[ "$(cd "$work/hostile" && ls | tr '\n' ' ')" = "good.png index.html " ] ||
    fail "hostile: the report folder holds $(cd "$work/hostile" && ls | tr '\n' ' ')"
cmp -s "$lines/good.png" "$work/hostile/good.png" || fail "hostile: good.png is not the one beside the lines"
for text in "secret.mp4: its contact sheet" "secret.txt was not taken: its name does not end in .png" \
    "outside.png was not taken: Z:" "hostile-lines\\outside.png: the file does not exist" \
    "fake.png was not taken: Z:" "fake.png is not a PNG" "fifo.png was not taken: Z:" \
    "fifo.png: it is not a regular file" "index.html was not taken: its name does not end in .png" \
    "lines.jsonl line 8: coverage 1e+300 is not a share from 0 to 1" \
    "lines.jsonl line 9: length_s -5 is not a time a check measures" \
    "lines.jsonl line 10: end_s 1e+300 s is longer than any movie the module can play" \
    "fifo.jsonl: it is not a regular file" "3 lines were not read"; do
    grep -qF -- "$text" "$work/hostile.out" || { fail "hostile: missing '$text'"; cat "$work/hostile.out"; }
done
python3 - "$work/hostile/index.html" <<'PY' || fail "hostile: the page's figures"
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
cells = re.findall(r'<td class="number">(.*?)</td>', page)
errors = ["a figure %r" % c for c in cells if not re.fullmatch(r"(&ndash;|\d{1,6}\.\d\d s|\d{1,3}%)", c)]
if "0.00 s" not in cells: errors.append("-0 not shown as 0.00 s: %s" % cells)
if len(re.findall(r'<tr data-codes=', page)) != 7: errors.append("not 7 rows")
if 'src="good.png"' not in page: errors.append("good.png not on the page")
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY
# a merge of nothing: an empty file, and one of the platform's object alone
: >"$lines/empty.jsonl"
printf '{"schema":2,"kind":"platform","passed":true,"reasons":[],"codes":[],"params":[]}\n' >"$lines/platform.jsonl"
merge nothing "$lines/empty.jsonl" "$lines/platform.jsonl"
[ "$status" = 1 ] || fail "nothing: exit status $status, expected 1 (no file's line read)"
grep -qF "no line of a file was read" "$work/nothing.out" || { fail "nothing: not said"; cat "$work/nothing.out"; }

# 500 rows made from JSON, not played: long paths, names of many words, a
# run too long to be a word, every verdict; one sheet shared by all.
for sheet in "$work/one/"*.png; do cp "$sheet" "$work/lines/sheet.png"; break; done
python3 - "$work/lines/big.jsonl" <<'PY'
import json, sys
kinds = [
    ("plays", [], []),
    ("partial", [409], [{"texts": [], "numbers": [90]}]),
    ("partial", [407, 501], [{"texts": [], "numbers": [0.375, 1920, 1080, 1024, 768]}, {"texts": [], "numbers": [1.25, 12.5]}]),
    ("does not play", [201], [{"texts": ["8.0"], "numbers": [2147746328]}]),
    ("does not play", [102], [{"texts": ["C:\\Games\\" + "p" * 240 + ".mp4"], "numbers": [255, 254]}]),
]
with open(sys.argv[1], "w", encoding="utf-8") as out:
    for i in range(500):
        verdict, codes, params = kinds[i % len(kinds)]
        folder = "C:\\Games\\Some Game With A Long Name\\data\\movies\\chapter_%02d\\" % (i % 12)
        name = ["cutscene_%03d_final_version_really_final.mp4" % i, "intro-%d.avi" % i,
                "x" * 40 + "%d.mp4" % i, "caf\u00e9_%d.mp4" % i][i % 4]
        out.write(json.dumps({"schema": 2, "kind": "file", "file": folder + name, "verdict": verdict,
                              "reasons": [], "codes": codes, "params": params, "length_s": 1234.5 + i, "end_s": 12.25,
                              "coverage": 1.0 if verdict == "plays" else 0.375, "warnings": [], "warning_codes": [903],
                              "warning_params": [{"texts": [], "numbers": []}], "sheet": "D:\\ci\\sheet.png",
                              "fixes": []}) + "\n")
PY
merge big "$work/lines/big.jsonl"
[ "$status" = 1 ] || fail "big: exit status $status, expected 1"
grep -qF "500 files: 100 play, 200 partial, 200 do not play" "$work/big.out" || { fail "big: not 500 rows"; cat "$work/big.out"; }
# The page measured where it lies, by a script added to a copy: a cell that
# anything spills out of, a word broken across lines (a run too long to be a
# word may break), a number on two lines, and the first paint.
cat >"$work/big/measure.js" <<'JS'
function lines(range) {
  const tops = new Set();
  for (const r of range.getClientRects()) if (r.width > 0) tops.add(Math.round(r.top));
  return tops.size;
}
function measure() {
  const out = {overflow: [], broken: [], wrapped: []};
  if (document.documentElement.scrollWidth > window.innerWidth)
    out.overflow.push("the page: " + document.documentElement.scrollWidth + " px");
  for (const cell of document.querySelectorAll("td, th")) {
    const box = cell.getBoundingClientRect();
    let spills = cell.scrollWidth > cell.clientWidth + 1;
    for (const child of cell.querySelectorAll("*")) {
      const c = child.getBoundingClientRect();
      if (c.width > 0 && (c.right > box.right + 1 || c.left < box.left - 1)) spills = true;
    }
    if (spills) out.overflow.push(cell.className + ": " + cell.textContent.slice(0, 60));
  }
  const walker = document.createTreeWalker(document.querySelector("table"), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.parentElement.closest("td") || node.parentElement.closest(".long")) continue;
    const re = /\S+/g;
    for (let m; (m = re.exec(node.data));) {
      const range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      if (lines(range) > 1) out.broken.push(m[0]);
    }
  }
  for (const cell of document.querySelectorAll("td.number")) {
    const range = document.createRange();
    range.selectNodeContents(cell);
    if (lines(range) > 1) out.wrapped.push(cell.textContent);
  }
  out.rows = document.querySelectorAll("tbody tr:not(.group)").length;
  const em = parseFloat(getComputedStyle(document.body).fontSize);
  out.reasonsEm = Math.min(...[...document.querySelectorAll("td.reasons")].map(td => td.getBoundingClientRect().width)) / em;
  out.firstPaintMs = firstPaint;
  for (const k of ["overflow", "broken", "wrapped"]) out[k] = out[k].slice(0, 5);
  const pre = document.createElement("pre");
  pre.id = "measured";
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
}
// measured once the browser has painted the page, or 10 s after it loaded
let firstPaint = null, measured = false;
function measureOnce() { if (!measured) { measured = true; setTimeout(measure, 100); } }
new PerformanceObserver(list => {
  for (const e of list.getEntries())
    if (e.name === "first-contentful-paint") { firstPaint = Math.round(e.startTime); measureOnce(); }
}).observe({type: "paint", buffered: true});
window.addEventListener("load", () => setTimeout(measureOnce, 10000));
JS
sed 's|</body>|<script src="measure.js"></script></body>|' "$work/big/index.html" >"$work/big/measure.html"
# The browser driven over its DevTools pipe, in real time: a page that a
# headless browser dumps on a budget of virtual time is often never painted.
#   browse.py CHROMIUM URL WIDTH PROFILE [FLAG...]: the text of the page's
#   <pre id="measured">, waited for up to 60 s
cat >"$work/browse.py" <<'PY'
import json, os, signal, subprocess, sys, time
signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))  # timeout's: the browser is ended below
chromium, url, width, profile, flags = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
to_r, to_w = os.pipe()      # the browser reads its commands on its fd 3
from_r, from_w = os.pipe()  # and writes its answers on its fd 4
def fds(): os.dup2(to_r, 3); os.dup2(from_w, 4)
browser = subprocess.Popen([chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                            "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                            "--window-size=%s,1000" % width, "--remote-debugging-pipe"] + flags + ["about:blank"],
                           preexec_fn=fds, pass_fds=(3, 4), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
os.close(to_r); os.close(from_w)
pending, last = b"", [0]
def call(method, session=None, **params):
    global pending
    last[0] += 1
    message = {"id": last[0], "method": method, "params": params}
    if session: message["sessionId"] = session
    os.write(to_w, json.dumps(message).encode() + b"\0")
    while True:
        while b"\0" in pending:
            raw, pending = pending.split(b"\0", 1)
            m = json.loads(raw)
            if m.get("id") == last[0]:
                if "error" in m: sys.exit("%s: %s" % (method, m["error"]))
                return m["result"]
        chunk = os.read(from_r, 1 << 16)
        if not chunk: sys.exit("the browser closed its pipe")
        pending += chunk
try:
    target = call("Target.createTarget", url=url)["targetId"]
    session = call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    deadline, text = time.time() + 60, ""
    while not text and time.time() < deadline:
        time.sleep(0.2)
        text = call("Runtime.evaluate", session, returnByValue=True,
                    expression='(document.getElementById("measured") || {}).textContent || ""')["result"].get("value", "")
    print(text)
    os.write(to_w, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
finally:
    try: browser.wait(10)
    except subprocess.TimeoutExpired: browser.kill(); browser.wait()
PY
[ -x "$chromium" ] || fail "big: no browser: '$chromium' is not a program"
sandbox=""; [ "$(id -u)" = 0 ] && sandbox="--no-sandbox"
for width in 1280 1920; do
    rm -rf "$work/profile"
    # shellcheck disable=SC2086
    timeout 120 python3 "$work/browse.py" "$chromium" "file://$work/big/measure.html" $width "$work/profile" $sandbox \
        >"$work/big-$width.json" 2>>"$work/chromium.err"
    python3 - "$work/big-$width.json" "$width" <<'PY' || fail "big: the layout at $width wide"
import json, sys
text = open(sys.argv[1]).read()
if not text.strip(): print("nothing measured"); sys.exit(1)
m = json.loads(text)
print("report of 500 rows at %s px: first paint %s ms, narrowest reasons cell %.1f em" % (sys.argv[2], m["firstPaintMs"], m["reasonsEm"]))
errors = ["%s: %s" % (k, m[k]) for k in ("overflow", "broken", "wrapped") if m[k]]
if m["rows"] != 500: errors.append("%d rows" % m["rows"])
if m["firstPaintMs"] is None: errors.append("no first paint recorded")
if m["reasonsEm"] < 15: errors.append("the reasons column is %.1f em wide" % m["reasonsEm"])
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY
done
fi

[ "$failures" = 0 ] && echo "moviehost report: all checks passed"
exit "$failures"
