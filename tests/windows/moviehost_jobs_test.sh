# Sourced by moviehost_test.sh (MOVIEHOST_TEST_PART=jobs), with its run,
# fail, winpath and block: check --jobs N, several files at once, each in a
# player and a window of its own. The verdicts and their order are those of
# --jobs 1, and no two windows open at the same time ever overlap: each
# player says where its window's frame was (GetWindowRect) and when it was
# opened, where it kept a window of the platform's own renderer, and the
# parent when its process ended, in a log only tests ask for.

# A screen that holds four windows of 1024x768 with their frames side by side.
# Under Wine the desktop has the size of the X screen of the first program of
# the prefix's session: a prefix of this test's own, so that no other test's
# programs decide it, and its server let go between screens of two sizes.
export MOVIE_XVFB_SIZE=2200x1700
screen_w=2200; screen_h=1700
export MOVIE_WINEPREFIX="$work/prefix"
session_over() { WINEPREFIX="$MOVIE_WINEPREFIX" wineserver -w; }

# Short movies of every verdict, the longest first, so that later files finish
# before earlier ones; a player that crashes while its movie plays, too.
cp "$media/quarters.mp4" "$work/crash.mp4"
set -- "$(winpath "$media/check-fade.mp4")" "$(winpath "$media/quarters.mp4")" \
    "$(winpath "$media/check-audio-only.mp4")" "$(winpath "$media/check-cut.mp4")" \
    "$(winpath "$work/crash.mp4")" "$(winpath "$media/quarters.avi")" \
    "$(winpath "$media/check-cut-noindex.mp4")" "$(winpath "$media/check-rotated.mp4")"
count=$#
# --timeout 120: each player may take 135 s to answer, not the 23 s moviehost
# gives a 2 s movie or its 60 s for one of unknown length, which the crashing
# player's backtrace and the cut file without its index (75 s on 2 cores) ran
# past on a loaded machine (every file here ends or fails long before 120 s)
# A known flake of the platform (wine-preroll-hang, docs/platform-notes.md):
# now and then, with the machine loaded, the player of check-cut-noindex.mp4
# hangs in the --jobs 1 run inside the platform's building of its graph
# (RenderFile, in winegstreamer's parser waiting for a preroll that neither
# ends nor fails) and gives no answer (805). The test takes the backtraces of
# the prefix's processes whenever a player has lived 60 s (watch_start in
# platform_faults.sh; every movie here is over in a few); a --jobs 1 run with a player that gave no answer where
# --jobs 4's answered is made once more only when a player's backtrace shows
# the platform's parser there, said on a PLATFORM FLAKE RETRY line. The same
# hang in the --jobs 4 run (Wine 10 met it there) makes moviehost check that
# file again, alone, at the end and write its line last, which the
# comparison below allows. Any other hang stands as a failure.
hung_alone() {  # the --jobs 1 run has a player that gave no answer where --jobs 4's answered
    python3 - "$work/json1.out" "$work/json4.out" <<'PY'
import json, sys
rows = [{o.get("file"): o for o in map(json.loads, filter(str.strip, open(p, encoding="utf-8")))} for p in sys.argv[1:]]
sys.exit(0 if any(805 in o.get("codes", []) and 805 not in rows[1].get(f, {}).get("codes", [805])
                  for f, o in rows[0].items()) else 1)
PY
}
for jobs in 1 4 again; do
    if [ "$jobs" = again ]; then
        hung_alone || break
        hung="$(grep -o '"file": *"[^"]*", *"verdict": *"not judged", *"reasons": *\["the player gave no answer[^"]*' "$work/json1.out" | head -n 1)"
        if ! grep -q "wg_parser_connect" "$work/players1.bt" 2>/dev/null; then
            fail "json1: a player gave no answer (805) where --jobs 4's answered, and no backtrace of it shows the platform's parser hung ($hung): $(grep -c . "$work/players1.bt" 2>/dev/null || echo no) lines of backtraces in $work/players1.bt"
            break
        fi
        printf '%s\n' "PLATFORM FLAKE RETRY MoviehostJobsTest on $platform_version: wine-preroll-hang: $(fault_what wine-preroll-hang): a player gave no answer in the --jobs 1 run where --jobs 4's answered, winegstreamer's wg_parser_connect in its backtrace: $hung: the --jobs 1 run once more"
        jobs=1
    fi
    rm -f "$work/windows$jobs.log"
    # the first --jobs 1 run's backtraces are kept: they are why it was made again
    watched="$work/players$jobs.bt"
    [ ! -e "$watched.stop" ] || watched="$work/players$jobs-again.bt"
    watch_start "$faults_exe" "$watched"
    MOVIEHOST_TEST_CHILD_FAULT="crash:crash.mp4" MOVIEHOST_TEST_WINDOW_LOG="$(winpath "$work/windows$jobs.log")" \
        run_faults "json$jobs" check --timeout 120 --json --jobs "$jobs" --report "$(winpath "$work/report$jobs")" -- "$@"
    watch_stop "$watched"
    [ "$status" = 1 ] || fail "json$jobs: exit status $status, expected 1"
    grep -q "side by side" "$work/json$jobs.err" &&
        fail "json$jobs: the ${screen_w}x$screen_h screen is said to be too small: $(grep "side by side" "$work/json$jobs.err")"
done

python3 - "$work" "$count" "$screen_w" "$screen_h" "$platform_version" "$(dirname "$0")" <<'EOF' || fail "jobs: --jobs 4 is not --jobs 1 side by side (above)"
import json, re, sys
work, count, screen_w, screen_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
platform = sys.argv[5]
sys.path.insert(0, sys.argv[6])
import busy_machine, platform_fault
errors = []
def bad(*parts): errors.append(" ".join(map(str, parts)))

# The same lines in the same order, but for the timings: the end's time, the
# reasons' figures and the numbers their words quote.
def untimed(o):
    o = dict(o)
    o.pop("end_s", None)
    o["sheet"] = (o.get("sheet") or "").rsplit("\\", 1)[-1]  # in the run's own report folder
    for key in ("params", "warning_params"):
        o[key] = [p.get("texts") for p in o.get(key, [])]
    # what a crashed player's debugger had printed when its process ended is
    # a race with the debugger (a line of the backtrace under load, the
    # system's lines after it otherwise): that it printed is the fact
    last = "the player last printed: "
    crashed = [w.startswith(last) for w in o.get("warnings", [])]
    o["warnings"] = [last if c else w for c, w in zip(crashed, o.get("warnings", []))]
    o["warning_params"] = [None if c else t for c, t in zip(crashed + [False] * len(o["warning_params"]), o["warning_params"])]
    for key in ("reasons", "warnings"):
        o[key] = [re.sub(r"[0-9]+(\.[0-9]+)?", "#", w) for w in o.get(key, [])]
    return o
lines, again = {}, {}
for jobs in (1, 4):
    lines[jobs] = [json.loads(l) for l in open("%s/json%d.out" % (work, jobs), encoding="utf-8")]
    if len(lines[jobs]) != count + 1: bad("--jobs %d: %d lines for %d files and the platform" % (jobs, len(lines[jobs]), count))
    # a file the busy machine could not judge is checked again alone, and
    # its line is written after the others', as standard error says
    again[jobs] = re.findall(r"^moviehost: (.*) is checked again at the end of the run",
                             open("%s/json%d.err" % (work, jobs), encoding="utf-8", errors="replace").read(), re.M)
    files = [o.get("file") for o in lines[jobs][1:]]
    tail = files[len(files) - len(again[jobs]):] if again[jobs] else []
    if tail != again[jobs]: bad("--jobs %d: the files checked again, %s, are not its last lines: %s" % (jobs, again[jobs], files))
one, four = lines[1], lines[4]
# the same lines, each file's its own; in the same order but for the files
# either run checked again
if not one or not four or untimed(one[0]) != untimed(four[0]):
    bad("the platform's own check differs:", one[:1], four[:1])
by_file = [{o.get("file"): o for o in run[1:]} for run in (one, four)]
if set(by_file[0]) != set(by_file[1]): bad("--jobs 4 checked", sorted(by_file[1]), "where --jobs 1 checked", sorted(by_file[0]))
for f, a in by_file[0].items():
    b = by_file[1].get(f)
    # a run that the machine kept from judging the file says so with its
    # codes: what the two runs wrote of it is then not the same by right
    said = next((o for o in (a, b) if o and busy_machine.machine_said(o)), None)
    if said is not None:
        print(busy_machine.not_compared_line("moviehost_jobs_test.sh", "jobs", said))
        continue
    if b is not None and untimed(a) != untimed(b):
        bad("--jobs 4 wrote", json.dumps(b)[:300], "\n  where --jobs 1 wrote", json.dumps(a)[:300])
rechecked = set(again[1]) | set(again[4])
if [o.get("file") for o in one[1:] if o.get("file") not in rechecked] != \
        [o.get("file") for o in four[1:] if o.get("file") not in rechecked]:
    bad("--jobs 4's order is not --jobs 1's:", [o.get("file") for o in four[1:]], [o.get("file") for o in one[1:]])
verdicts = [o.get("verdict") for o in one[1:]]
# wine10-rectangle (the table, through platform_fault.py): every file that
# plays elsewhere is partial there, a file with the platform's 430 alone among them
rectangle = platform_fault.measured_on(platform_fault.find("wine10-rectangle"), platform)
for v in ("plays", "partial", "does not play"):
    if v in verdicts:
        if v == "plays" and rectangle:
            bad("a file plays, although marked with the known platform fault wine10-rectangle of", platform, "(drop the mark)")
        continue
    if v == "plays" and rectangle and any(o.get("verdict") == "partial" and o.get("codes") == [430] for o in one[1:]):
        print("KNOWN PLATFORM FAULT %s wine10-rectangle in moviehost_jobs_test.sh: jobs: no file plays: "
              "the order is tested with the other verdicts" % platform)
        continue
    bad("no file is '%s' (%s): the order is not tested with every verdict" % (v, verdicts))
crashed = [o for o in four[1:] if o.get("file", "").endswith("crash.mp4")]
if not crashed or 603 not in crashed[0].get("codes", []): bad("the crashed player's row is not its crash:", crashed)

# The report's page is the same page (its figures aside, and what a crashed
# player's debugger had printed, above: up to the end of its note, the word
# breaks the page puts into long words in it too, as in "elf_<wbr>search").
pages = [re.sub(r"[0-9]+(\.[0-9]+)?", "#",
                re.sub(r"(the player last printed: )(?:[^<]|<wbr>)*", r"\1",
                       open("%s/report%d/index.html" % (work, j), encoding="utf-8").read()))
         for j in (1, 4)]
if again[1] != again[4]:
    # a file checked again has its row last: the pages' orders differ by it
    print("jobs: the two reports' pages are not compared: --jobs 1 checked %s again, --jobs 4 %s" % (again[1], again[4]))
elif pages[0] != pages[1]: bad("the report of --jobs 4 is not that of --jobs 1")

def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]
for jobs in (1, 4):
    log = [json.loads(l) for l in open("%s/windows%d.log" % (work, jobs), encoding="utf-8")]
    files = sorted(w["file"] for w in log)
    # (a file checked again had a player, and a window, twice)
    if files != sorted([""] + [o["file"] for o in one[1:]] + again[jobs]):
        bad("--jobs %d: the window log names" % jobs, files); continue
    spans = []
    for w in log:
        if w["window"] is None:
            # a player that gave no answer told nothing of its window: the
            # slot it was given, from when it had its word
            # (or one whose file was checked again: its first player may have hung)
            if not w["file"].endswith("crash.mp4") and w["file"] not in again[jobs]:
                bad("--jobs %d: %s told nothing of its window" % (jobs, w["file"]))
            spans.append((w["slot"], w["go_ms"], w["closed_ms"], w["file"]))
            continue
        rect = w["window"]["rect"]
        if rect != w["slot"]: bad("--jobs %d: %s opened its window at %s, not in its slot %s" % (jobs, w["file"], rect, w["slot"]))
        if rect[0] < 0 or rect[1] < 0 or rect[2] > screen_w or rect[3] > screen_h:
            bad("--jobs %d: %s's window %s passes the screen's edge" % (jobs, w["file"], rect))
        if w["window"]["opened_ms"] < w["go_ms"]: bad("--jobs %d: %s opened its window before its word" % (jobs, w["file"]))
        spans.append((rect, w["window"]["opened_ms"], w["closed_ms"], w["file"]))
        # a window of the platform's own renderer (Wine 10's for an
        # uncompressed AVI), kept in its player's slot: where it was put and
        # where it went, for the record
        for other in w["window"].get("others", []):
            kept = other["kept"]
            print("--jobs %d: %s: the platform's renderer window at %s, kept at %s in the slot %s"
                  % (jobs, w["file"].rsplit("\\", 1)[-1], other["placed"], kept, w["slot"]))
            if not (kept[0] >= rect[0] and kept[1] >= rect[1] and kept[2] <= rect[2] and kept[3] <= rect[3]):
                bad("--jobs %d: %s's renderer window %s is not kept in its slot %s" % (jobs, w["file"], kept, w["slot"]))
    most = 0
    for i, (r, opened, closed, f) in enumerate(spans):
        if closed < opened: bad("--jobs %d: %s closed before it opened" % (jobs, f))
        at_once = [s for s in spans if s[1] <= opened < s[2]]
        most = max(most, len(at_once))
        for r2, opened2, closed2, f2 in spans[i + 1:]:
            if opened < closed2 and opened2 < closed and overlap(r, r2):
                bad("--jobs %d: the windows of %r %s and %r %s were open at once, and overlap" % (jobs, f, r, f2, r2))
    if most > jobs: bad("--jobs %d: %d windows at once" % (jobs, most))
    if jobs > 1 and most < 2: bad("--jobs %d: never two windows at once: nothing ran side by side" % jobs)
    # later files that finished first, whose lines waited for the earlier ones
    order = [""] + [o["file"] for o in one[1:]]
    finished = [w["outcome_ms"] for w in sorted(log, key=lambda w: order.index(w["file"]))]
    if jobs > 1 and finished == sorted(finished): bad("--jobs %d: the files finished in their order: the order is not tested" % jobs)
print("\n".join(errors))
sys.exit(1 if errors else 0)
EOF

# As people read it: each file's block in the order of the files, whole, and
# the summary counts every file.
MOVIEHOST_TEST_CHILD_FAULT="crash:crash.mp4" run_faults text4 check --timeout 120 --jobs 4 -- "$@"
[ "$status" = 1 ] || fail "text4: exit status $status, expected 1"
# (a file checked again, alone, at the end has a second block after them)
again="$(grep -c "is checked again at the end of the run" "$work/text4.err")"
got="$(grep -o '^file [0-9]* of [0-9]*' "$work/text4.out" | head -n "$count" | paste -sd ' ')"
want="$(for i in $(seq "$count"); do printf 'file %d of %d\n' "$i" "$count"; done | paste -sd ' ')"
[ "$got" = "$want" ] || fail "text4: the files' blocks come as '$got'"
[ "$(grep -c '^file [0-9]* of [0-9]*' "$work/text4.out")" = $((count + again)) ] ||
    fail "text4: $(grep -c '^file [0-9]* of [0-9]*' "$work/text4.out") blocks for $count files and $again checked again"
# (a file --jobs 1 did not judge, for the machine or a player that hung,
# is said and not compared)
python3 - "$work/json1.out" >"$work/verdicts" <<'EOF'
import json, sys
for line in open(sys.argv[1], encoding="utf-8").read().splitlines()[1:]:
    o = json.loads(line)
    if o["verdict"] == "not judged":
        sys.stderr.write("text4: %s was not judged with --jobs 1 (%s): its block is not compared\n"
                         % (o["file"].rsplit("\\", 1)[-1], o["codes"]))
        continue
    print("%s|%s" % (o["file"].rsplit("\\", 1)[-1], o["verdict"]))
EOF
while IFS='|' read -r file verdict; do
    block text4 "$file" | grep -qF "result:     $verdict" ||
        { fail "text4: $file is not '$verdict' as with --jobs 1"; block text4 "$file"; }
done <"$work/verdicts"
grep -q "^$count files: " "$work/text4.out" || fail "text4: no summary of all $count files: $(tail -n 2 "$work/text4.out")"

# A screen too small for the windows asked for: it says so, and checks with
# what it holds
session_over
MOVIE_XVFB_SIZE=1280x1024 run small check --quick --jobs 3 -- "$(winpath "$media/quarters.mp4")" \
    "$(winpath "$media/check-audio-only.mp4")"
[ "$status" = 1 ] || fail "small: exit status $status, expected 1"
grep -q "the desktop's 1280x1024 holds 1 window of [0-9]*x[0-9]* side by side, not the 3 asked for (--jobs 3): checking 1 file at a time" \
    "$work/small.err" || { fail "small: the screen too small is not said"; cat "$work/small.err"; }
expect_text small "2 files: "

# A desktop larger than the screen: a program of the session on a larger
# screen (the test's own sleeper) made it, and slots it holds lie off this
# one. They are not used, and the check says so: no file is judged by a
# window that the screen does not show.
session_over
MOVIE_XVFB_SIZE=2200x1700 MOVIEHOST_TEST_CHILD_FAULT=sleep "$wine_run" "$faults_exe" >/dev/null 2>&1 &
sleeper=$!
sleep 5
MOVIE_XVFB_SIZE=1280x1024 run offscreen check --quick --jobs 4 -- "$(winpath "$media/quarters.mp4")" \
    "$(winpath "$media/quarters.avi")" "$(winpath "$media/check-fade.mp4")"
WINEPREFIX="$MOVIE_WINEPREFIX" wineserver -k
wait "$sleeper"
grep -q "the desktop is 2200x1700, but the screen shows 1 of the 4 windows side by side that it holds" \
    "$work/offscreen.err" || { fail "offscreen: the slots off the screen are not said"; cat "$work/offscreen.err"; }
# what these give on one screen of their own. Under Wine 10 the players of
# a prefix with programs on two X servers die now and then of X errors on
# the other's (wine10-two-screens): the player's process ends before its
# answer (604; 850 where moviehost names the fault) or reads as ended before
# any picture (404), after Xlib's words. Those are the player's last, which
# moviehost quotes in the file's block (the player's Linux standard error
# goes to a file its parent reads, not to the check's); the platform's own
# programs of the session print theirs on the check's standard error.
two_screens() {  # two_screens FILE
    block offscreen "$1" | grep -qE "result:     [a-z ]+: .*(the player's process ended with exit code [0-9]+ before it answered|it read as ended .* before any picture)" &&
        { block offscreen "$1" | grep -qE "note:       the player last printed: .*X Error of failed request" ||
            grep -qE "X Error of failed request|X connection to .* broken" "$work/offscreen.err"; }
}
offscreen_verdict() {
    block offscreen "$file" | grep -qF "result:     $verdict" ||
        { fail "offscreen: $file is not '$verdict' as with --jobs 1"; block offscreen "$file"; }
}
grep -E '^(quarters\.mp4|quarters\.avi|check-fade\.mp4)\|' "$work/verdicts" >"$work/verdicts3"
while IFS='|' read -r file verdict; do
    marked wine10-two-screens 'two_screens "$file"' offscreen_verdict
done <"$work/verdicts3"
[ "$(wc -l <"$work/verdicts3")" = 3 ] || fail "offscreen: $(cat "$work/verdicts3")"

# --jobs N out of range is a usage error
for value in 0 -1 65 abc 2x ""; do
    run usage check --jobs "$value" -- "$(winpath "$media/quarters.mp4")"
    [ "$status" = 2 ] || fail "--jobs '$value': exit status $status, expected 2"
    [ -z "$value" ] || grep -qF "from 1 to 64, or auto, not '$value'" "$work/usage.err" || fail "--jobs '$value': $(cat "$work/usage.err")"
done

# --jobs auto: as many players as the machine's cores hold, said on the
# standard error with the count it chose; the verdicts those of --jobs 1
session_over
set --
while IFS='|' read -r file verdict; do set -- "$@" "$(winpath "$media/$file")"; done <"$work/verdicts3"
run auto check --jobs auto -- "$@"
grep -qE "^moviehost: --jobs auto: [0-9]+ files? at a time \([0-9]+ cores, about 1\.50 a player" "$work/auto.err" ||
    fail "auto: the count chosen is not said: $(grep moviehost "$work/auto.err")"
auto_verdict() {
    block auto "$file" | grep -qF "result:     $verdict" ||
        { fail "auto: $file is not '$verdict' as with --jobs 1"; block auto "$file"; }
}
while IFS='|' read -r file verdict; do auto_verdict; done <"$work/verdicts3"
