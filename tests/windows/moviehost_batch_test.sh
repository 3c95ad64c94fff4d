# Sourced by moviehost_test.sh (MOVIEHOST_TEST_PART=batch or batch-faults), with its run,
# fail, winpath and block: each file checked in a player process of its own.
# A player that dies or hangs costs its file only; the exit status alone
# says how the batch went.

# moviehost's words when a known platform fault made a file partial, in its
# result (the platform's own check found it): the signature of a mark here
met() {  # met FAULT TEXT-FILE
    case "$1" in
        wine10-rectangle) grep -qF "result:     partial: the picture spills out of the 800x600 rectangle" "$2" ;;
        wine10-avi-window) grep -qF "result:     partial: the video went to another renderer ('Video Renderer') in a window of its own" "$2" ;;
        *) false ;;
    esac
}

# The batches in which a player dies or hangs, and players whose answers come
# at their end: MOVIEHOST_TEST_PART=batch-faults (MoviehostBatchFaultsTest).
# They judge no row of the corpus's table, and run beside the tests that do,
# outside their lock; MOVIEHOST_TEST_PART=batch is the corpus below.
batch_faults() {
# the players of the files named crash.mp4 and hang.mp4 and the grandchild
# (this program with no arguments) still running
leftovers() {
    winexe="$(winpath "$faults_exe")"
    for p in /proc/[0-9]*; do
        args="$(cat "$p/cmdline" 2>/dev/null | tr '\0' ' ')"
        case "$args" in
            "$winexe"*crash.mp4*|"$winexe"*hang.mp4*|"$winexe"|"$winexe ") echo "${p#/proc/}" ;;
        esac
    done
}

# The platform's own check whose first plays saw nothing (the test build's
# MOVIEHOST_TEST_SELFCHECK_BLANK, as a machine too busy for its quick look):
# no picture is the platform's only when a second play shows it too, so the
# check finds no such fault (703) of either of its movies.
MOVIEHOST_TEST_SELFCHECK_BLANK=1 run_faults selfcheck check --quick --json -- "$(winpath "$media/quarters.mp4")"
python3 - "$work/selfcheck.out" <<'PY' || fail "selfcheck: a first play that saw nothing is taken for the platform's fault"
import json, sys
first = json.loads(open(sys.argv[1], encoding="utf-8").readline() or "{}")
if first.get("kind") != "platform" or 703 in first.get("codes", [703]) or 704 in first.get("codes", []):
    print(first); sys.exit(1)
PY

# A player that crashes and one that hangs (faults of the test build, met
# while the movie plays), in the middle of a batch.
cp "$media/quarters.mp4" "$work/crash.mp4"
cp "$media/quarters.mp4" "$work/hang.mp4"
# the shipped program reads no such variable: its player of crash.mp4 answers
MOVIEHOST_TEST_CHILD_FAULT="crash:crash.mp4" run shipped check --quick -- "$(winpath "$work/crash.mp4")"
grep -q "the player crashed" "$work/shipped.out" && fail "shipped: moviehost.exe injects the test build's faults"
grep -qF "  rendered:   yes" "$work/shipped.out" || { fail "shipped: crash.mp4 was not checked"; cat "$work/shipped.out"; }
status=0
# --timeout 30: each player may take 45 s to answer, not the 20 s of --timeout
# 4, which the crashing player's backtrace ran past with the suite beside a
# load of twice the cores; the hung one is stopped at 45 s
MOVIEHOST_TEST_CHILD_FAULT="crash:crash.mp4,hang:hang.mp4" "$wine_run" "$faults_exe" check --timeout 30 -- \
    "$(winpath "$media/quarters.mp4")" "$(winpath "$work/crash.mp4")" "$(winpath "$work/hang.mp4")" \
    "$(winpath "$media/quarters.avi")" >"$work/faults.out" 2>"$work/faults.err" || status=$?
[ "$status" = 1 ] || fail "faults: exit status $status, expected 1"
# the last column: the known platform fault that the row's check meets; the
# crashed and the hung player's rows hold on every platform (the crash told
# by the debugger, "Unhandled exception: page fault on write access to
# 0x00000000", or by Wine itself, "Unhandled page fault on write access to
# 00000000", where its process ended before the debugger's line came)
faultrow() {
    printf '%s\n' "$out" | grep -qF -- "$words" || { fail "faults: $file: missing '$words'"; printf '%s\n' "$out"; }
}
while IFS='|' read -r file words fault; do
    out="$(block faults "$file")"
    printf '%s\n' "$out" >"$work/row.out"
    marked "${fault:-none}" 'met "$fault" "$work/row.out"' faultrow
done <<'EOF'
quarters.mp4|result:     plays|wine10-rectangle
crash.mp4|result:     does not play: the player crashed with exit code 0xC0000005|
crash.mp4|note:       the player last printed: Unhandled |
crash.mp4|page fault on write access to |
hang.mp4|result:     not judged: the player gave no answer within |
hang.mp4|again:      checked once more at the end of the run, alone|
quarters.avi|result:     plays|wine10-avi-window
EOF
# the hung player's time ran out, which judges nothing of its file: the file
# is checked once more at the end, alone, the check says so on the standard
# error, and its row is written last, after the files behind it
grep -qF "hang.mp4 is checked again at the end of the run, alone" "$work/faults.err" ||
    fail "faults: no word on the standard error that hang.mp4 is checked again: $(grep moviehost "$work/faults.err")"
# (a file the busy machine could not judge beside it is checked again too:
# the rows written last are those the standard error names, in its order)
sed -n 's/^moviehost: \(.*\) is checked again at the end of the run.*/\1/p' "$work/faults.err" >"$work/again.list"
grep '^file ' "$work/faults.out" | sed 's/^file [0-9]* of [0-9]*: //' | tail -n "$(grep -c . "$work/again.list")" >"$work/last.list"
cmp -s "$work/again.list" "$work/last.list" ||
    fail "faults: the rows written last are not those of the files checked again ($(tr '\n' ' ' <"$work/again.list")): $(tr '\n' ' ' <"$work/last.list")"
[ "$(grep -c '^file .*hang\.mp4$' "$work/faults.out")" = 2 ] || fail "faults: hang.mp4 was not checked exactly twice"
# what the dying player printed is shown as text, its half answer is not taken for one
block faults crash.mp4 | grep -q 'moviehost-child' && fail "faults: the crashed player's half answer is shown"
block faults crash.mp4 | LC_ALL=C grep -q "$(printf '[\001\377]')" && fail "faults: control bytes passed on"
# both faults make a file partial here: the mark holds where both show
block faults quarters.mp4 >"$work/mp4.out"; block faults quarters.avi >"$work/avi.out"
marked wine10-rectangle 'met wine10-rectangle "$work/mp4.out" && met wine10-avi-window "$work/avi.out"' \
    expect_text faults "4 files: 2 play, 0 partial, 1 does not play, 1 not judged (2 of them in a player that died or hung)"
# the platform's own check passes on Wine 8, and then says nothing; each known
# fault it finds is a line of its own, and any other line is a failure anywhere
rect_line="platform:   this platform's renderer ignores the destination rectangle"
avi_line="platform:   this platform sends the video of an uncompressed AVI to a renderer in a window of its own"
grep '^platform:' "$work/faults.out" | grep -vF -e "$rect_line" -e "$avi_line" | grep -q . &&
    fail "faults: the platform's check spoke of something else: $(grep '^platform:' "$work/faults.out")"
marked wine10-rectangle 'grep -qF "$rect_line" "$work/faults.out"' eval \
    'grep -qF "$rect_line" "$work/faults.out" && fail "faults: the platform'"'"'s check found the ignored rectangle"'
marked wine10-avi-window 'grep -qF "$avi_line" "$work/faults.out"' eval \
    'grep -qF "$avi_line" "$work/faults.out" && fail "faults: the platform'"'"'s check found the AVI in a window of its own"'
# the stopped players' processes end a moment after the batch: waited for,
# up to 30 s (a loaded machine was seen to take longer than none)
waited=0
while left="$(leftovers)" && [ -n "$left" ] && [ $waited -lt 300 ]; do sleep 0.1; waited=$((waited + 1)); done
[ -z "$left" ] || { fail "faults: processes left 30 s after the batch: $left"; ps -o pid,args -p "$(echo $left | tr ' ' ',')"; }

# A player that prints its answer and exits at once, between the parent's
# look at its output and its look at its end (the test build holds the parent
# there until the player has ended): the answer is read after the end, not
# lost for "ended before it answered". Two files, each verdict the one its
# player gave, read from the answers themselves (the movie's length).
MOVIEHOST_TEST_READ_AFTER_END=1 run_faults late check --json --timeout 30 -- "$(winpath "$media/quarters.mp4")" \
    "$(winpath "$media/check-cut.mp4")"
python3 - "$work/late.out" <<'PY' || { fail "late: an answer printed just before its player's end was lost (above)"; cat "$work/late.err"; }
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
files = [o for o in rows if o.get("kind") == "file"]
bad = [o for o in files if any(600 <= c < 700 for c in o.get("codes", [])) or o.get("length_s") is None]
for o in bad: print("late:", o.get("file"), o.get("verdict"), o.get("reasons"))
sys.exit(1 if bad or len(files) != 2 else 0)
PY


# A player that a known fault of the platform ends: the test build's player
# of video-meta.mp4 ends as GStreamer ends one on Wine 10 (wine10-video-meta:
# the table's line on the Linux standard error, then exit code 1). Where the
# fault was measured the file is not judged, its reason naming the fault and
# the release, and the exit status is 4; anywhere else the same end is the
# file's, "does not play". Either way what the platform printed reaches the
# check, as the player's last words, and not the check's standard error.
cp "$media/quarters.mp4" "$work/video-meta.mp4"
MOVIEHOST_TEST_CHILD_FAULT="video-meta:video-meta.mp4" run_faults videometa check --json -- "$(winpath "$work/video-meta.mp4")"
python3 - "$work/videometa.out" "$work/videometa.err" "$platform_version" "$status" "$(dirname "$0")" <<'EOF' ||
import json, sys
sys.path.insert(0, sys.argv[5])
import platform_fault
out, err, platform, status = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
fault = platform_fault.find("wine10-video-meta")
lines = [json.loads(l) for l in open(out, encoding="utf-8").read().splitlines()]
files = [o for o in lines if o.get("kind") == "file"]
if len(files) != 1:
    print("expected one file, got", lines); sys.exit(1)
o = files[0]
errors = []
words = " ".join(o.get("reasons", []))
if platform_fault.measured_on(fault, platform):
    if (o.get("verdict"), o.get("codes")) != ("not judged", [850]):
        errors.append("on %s: %s %s, not 'not judged' [850]" % (platform, o.get("verdict"), o.get("codes")))
    for w in ("wine10-video-meta", platform, "exit code 1"):
        if w not in words: errors.append("the reason lacks %r: %s" % (w, words))
    if status != 4: errors.append("exit status %d, not 4" % status)
else:
    if (o.get("verdict"), o.get("codes")) != ("does not play", [604]):
        errors.append("on %s: %s %s, not 'does not play' [604]" % (platform, o.get("verdict"), o.get("codes")))
    if "wine10-video-meta" in words: errors.append("a fault not measured on %s named: %s" % (platform, words))
    if status != 1: errors.append("exit status %d, not 1" % status)
notes = " ".join(o.get("warnings", []))
if 920 not in o.get("warning_codes", []) or "video meta uses 864x480 instead of 854x480" not in notes:
    errors.append("the player's last words are not GStreamer's: %s %s" % (o.get("warning_codes"), notes))
if "video meta uses" in open(err, encoding="utf-8", errors="replace").read():
    errors.append("GStreamer's line reached the check's standard error, not the check")
print("\n".join(errors))
sys.exit(1 if errors else 0)
EOF
    fail "videometa: a player that the known fault ended is not judged as the table has it"
}
if [ "$part" = batch-faults ]; then
    batch_faults
    return 0
fi

# The corpus, as JSON. Each row: the file, its verdict with the codes its
# reasons must hold after a colon, the codes its notes must hold, words one of
# its reasons holds, and the known platform fault its checks meet. A second fault after a comma
# is one of some runs only that ends the row's player before it answers: the
# row meets its verdict, or that fault.
cat >"$work/corpus.table" <<'EOF'
check-width854.mp4|partial:421||854|wine10-rectangle,wine10-video-meta
check-width853.webm|partial:421||853|wine10-rectangle
check-width250.mp4|partial:421||250|wine10-rectangle
check-damaged.mp4|plays|||wine10-rectangle
check-1fps.mp4|plays|||wine10-rectangle
check-ffv1.avi|plays|||wine10-rectangle
check-4k.mp4|does not play:601||the player ran out of memory|wine10-rectangle
check-huffyuv.avi|plays|||wine10-rectangle
check-rotated.mp4|partial:409||turned 90|
check-late-video.mp4|partial:210||ahead of its sound|
check-shifted-times.mp4|plays|908||wine10-rectangle
check-unfilled.avi|plays|910||wine10-avi-window
check-image.mp4|partial:503||GIF|wine10-rectangle
check-audio-only.mp4|does not play:204|||
check-two-videos.mp4|partial:402|||
check-cut90.mp4|partial:303|||
check-bytes-after.mp4|plays|921||wine10-rectangle
check-noidx1.avi|plays|922||wine10-rectangle
check-width1366.mp4|partial:407,421||1366|wine10-rectangle
EOF
set --
while IFS='|' read -r file verdict notes words fault; do set -- "$@" "$(winpath "$media/$file")"; done <"$work/corpus.table"
# --timeout 120: each player may take 135 s to answer, not the 23 s moviehost
# gives a 2 s movie, which check-unfilled.avi's ran past under Wine 10 with the
# whole suite at once (every file here ends or fails long before 120 s)
run corpus check --timeout 120 --json -- "$@"
[ "$status" = 1 ] || fail "corpus: exit status $status, expected 1"
python3 - "$work/corpus.out" "$work/corpus.table" "$platform_version" "$(dirname "$0")" <<'EOF' || fail "corpus: the verdicts are not what they should be"
import json, sys
sys.path.insert(0, sys.argv[4])
import busy_machine, platform_fault
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
platform = sys.argv[3]
# known platform faults (the table, through platform_fault.py) whose mark a
# row carries: in force where measured; the code of the platform's own check
# that finds it (7xx), the code a file's reason names it with
def codes_of(name):
    codes = platform_fault.find(name)["codes"]
    return (next(c for c in codes if 700 <= c < 800), next(c for c in codes if not 700 <= c < 800))
faults = {f: (platform_fault.measured_on(platform_fault.find(f), platform),) + codes_of(f)
          for f in ("wine10-rectangle", "wine10-avi-window")}
in_force = [f for f, (measured, _, _) in faults.items() if measured]
# known faults of some runs only that end a player before it answers: the
# file is then not judged, with the code of the table, and its reason names
# the fault
# the platform's own check passes with nothing to say, but for the known
# faults of this platform, each of which it must find
selfcheck = json.loads(lines.pop(0)) if lines else {}
if selfcheck.get("kind") != "platform":
    print("the first object is not the platform's check:", selfcheck); sys.exit(1)
expected = sorted(faults[f][1] for f in in_force)
codes = selfcheck.get("codes")
if not isinstance(codes, list) or (selfcheck.get("passed"), sorted(codes)) != (not expected, expected):
    print("the platform's check is not what it should be on", platform, "(codes", expected, "):", selfcheck); sys.exit(1)
for f in in_force:
    print("KNOWN PLATFORM FAULT %s %s in moviehost_batch_test.sh: corpus: the platform's own check" % (platform, f))
# the 4K file's row is the platform's to decide: on Wine 8 the player runs out
# of memory with it (as the table has it) on some machines and on others
# decodes it, drawn cut off at the window's size; Wine 10 plays it (measured).
# The verdicts (and words) a platform takes for a file, None for the table's.
by_platform = {"wine-8.0": {"check-4k.mp4": [None, ("partial:407", "cut off at the window's size")]},
               "wine-10.0": {"check-4k.mp4": [("plays", "")]}}.get(platform, {})
table = [l.split("|") for l in open(sys.argv[2], encoding="utf-8").read().splitlines()]
errors = []
def bad(*parts): errors.append(" ".join(map(str, parts)))
def under_mark(fault, o, before):
    """The row's checks under the fault's mark, as marked in platform_faults.sh."""
    if not fault or not faults[fault][0]:
        return
    met = errors[before:]
    if not met:
        bad(o.get("file"), "is marked with the known platform fault", fault, "of", platform, "but passed: drop the mark")
    elif faults[fault][2] in o.get("codes", []):
        del errors[before:]
        print("KNOWN PLATFORM FAULT %s %s in moviehost_batch_test.sh: corpus: %s (%d marked checks met it)"
              % (platform, fault, o["file"], len(met)))
if len(lines) != len(table): bad("expected %d lines, got %d" % (len(table), len(lines)))
# each file's line by its name: a file checked again alone (one the busy
# machine could not judge beside the others) is written after the rest
objects = {}
for line in lines:
    try:
        o = json.loads(line)
    except ValueError:
        bad("not JSON:", line[:200]); continue
    name = o.get("file", "").split("\\")[-1]
    if name in objects: bad(name, "has two lines")
    objects[name] = o
for ending, verdict, notes, words, fault in table:
    before = len(errors)
    fault, _, death = fault.partition(",")
    o = objects.get(ending)
    if o is None:
        bad(ending, "has no line"); continue
    unseen = death and platform_fault.measured_on(platform_fault.find(death), platform)
    if unseen:
        code = platform_fault.find(death)["codes"][0]
        if o.get("verdict") == "not judged" and o.get("codes") == [code] and death in " ".join(o.get("reasons", [])):
            print("KNOWN PLATFORM FAULT %s %s in moviehost_batch_test.sh: corpus: %s: %s"
                  % (platform, death, ending, o.get("reasons")))
            continue
    # what a machine too busy to judge the file left: said, and neither the
    # row's verdict nor a failure
    if busy_machine.busy_not_judged(o):
        print(busy_machine.line("moviehost_batch_test.sh", "corpus", o))
        continue
    taken = [c or (verdict, words) for c in by_platform.get(ending, [None])]
    verdict, words = next((c for c in taken if c[0].partition(":")[0] == o.get("verdict")), taken[0])
    if len(taken) > 1 and (verdict, words) != taken[0]:
        print("%s on %s: %s, the other of its two verdicts here" % (ending, platform, verdict))
    verdict, _, codes = verdict.partition(":")
    if o.get("verdict") not in ("plays", "partial", "does not play"): bad(ending, "has no verdict:", o.get("verdict"))
    elif o["verdict"] != verdict: bad(ending, "is", o["verdict"], "not", verdict, o["reasons"])
    if words and words not in " ".join(o.get("reasons", [])): bad(ending, "reasons lack", repr(words), o.get("reasons"))
    for c in codes.split(",") if codes else []:
        if int(c) not in o.get("codes", []): bad(ending, "has the codes", o.get("codes"), "without", c)
    for c in notes.split(",") if notes else []:
        if int(c) not in o.get("warning_codes", []): bad(ending, "has the note codes", o.get("warning_codes"), "without", c)
    under_mark(fault, o, before)
    if unseen and len(errors) == before:
        print("PLATFORM FAULT NOT SEEN %s %s in moviehost_batch_test.sh: corpus: %s got its own verdict in this "
              "run (the fault shows in some runs only)" % (platform, death, ending))
print("\n".join(errors))
sys.exit(1 if errors else 0)
EOF

# The exit status alone: all "plays" is 0, a worst of "partial" is 1
# (the ignored rectangle alone makes quarters.mp4 partial)
run allplay check --quick -- "$(winpath "$media/quarters.mp4")" "$(winpath "$media/quarters.avi")"
block allplay quarters.mp4 >"$work/mp4.out"
marked wine10-rectangle 'met wine10-rectangle "$work/mp4.out"' \
    eval '[ "$status" = 0 ] || fail "allplay: exit status $status, expected 0"'
run worstpartial check -- "$(winpath "$media/quarters.mp4")" "$(winpath "$media/check-cut.mp4")"
[ "$status" = 1 ] || fail "worstpartial: exit status $status, expected 1"
block worstpartial quarters.mp4 >"$work/mp4.out"
marked wine10-rectangle 'met wine10-rectangle "$work/mp4.out"' \
    expect_text worstpartial "2 files: 1 plays, 1 partial, 0 do not play"

# Identical bytes, identical verdicts: copies of one moving movie under names
# of other lengths, cases and characters, checked side by side in one run,
# get one verdict with the same codes and notes (a look's timing against the
# frames once made one copy "damaged in places" and the others "plays").
set --
for name in copy.mp4 "Copy Two.MP4" "a-much-longer-name-of-the-very-same-movie.mp4"; do
    cp "$media/check-fade.mp4" "$work/$name"
    set -- "$@" "$(winpath "$work/$name")"
done
MOVIE_XVFB_SIZE=2200x1700 run copies check --timeout 60 --json --jobs 3 -- "$@"
python3 - "$work/copies.out" <<'EOF' || fail "copies: identical files got different verdicts (above)"
import json, sys
files = [o for o in map(json.loads, filter(str.strip, open(sys.argv[1], encoding="utf-8"))) if o.get("kind") == "file"]
judged = {(o["verdict"], tuple(o["codes"]), tuple(o["warning_codes"])) for o in files}
if len(files) != 3 or len(judged) != 1:
    print("\n".join("%s: %s %s %s" % (o["file"], o["verdict"], o["codes"], o["reasons"]) for o in files))
    sys.exit(1)
EOF
