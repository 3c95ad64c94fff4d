#!/bin/sh
# moviehost on real files, as a person checking movies runs it: what they read,
# the JSON a pipeline reads, the report a browser shows, and the exit status.
#   moviehost_test.sh WINE_RUN MOVIEHOST_EXE MEDIA_DIR WORK_DIR CHROMIUM
# With MOVIEHOST_TEST_PART=batch it checks the corpus of what content makers
# bring instead (no CHROMIUM), with batch-faults batches in which a player
# dies or hangs;
# with MOVIEHOST_TEST_PART=jobs, several files at once (check --jobs); with
# MOVIEHOST_TEST_PART=content, what files ask for beyond one picture and one
# sound track.
set -u
wine_run="$1"; exe="$2"; media="$3"; work="$4"; chromium="${5:-}"
part="${MOVIEHOST_TEST_PART:-main}"

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }
# Known platform faults: moviehost itself names what the platform did, and
# that is the signature of a mark here (platform_faults.sh).
. "$(dirname "$0")/platform_faults.sh"
platform_faults_init "$wine_run" "$(dirname "$exe")/PlatformVersion.exe"
shows() {  # shows FAULT TEXT-FILE: moviehost's words for what the fault does are in it
    case "$1" in
        wine10-rectangle) grep -qF "something drawn outside it" "$2" ;;  # not "nothing outside it"
        wine10-avi-window) grep -qF "went to another renderer" "$2" ;;
        # the player hung in the platform's parser (its backtrace), no answer
        wine-preroll-hang) grep -qF "the player gave no answer" "$2" && grep -q "wg_parser_connect" "$work/full.bt" ;;
        *) false ;;
    esac
}

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# run NAME ARGS...: output in $work/NAME.out, exit status in $status
run() {
    name="$1"; shift
    step "$name: moviehost $*"
    status=0
    "$wine_run" "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
}
# The same program built with the faults the tests inject (players that crash
# or hang, logs of their windows), beside it in the build tree; never shipped.
faults_exe="$(dirname "$exe")/moviehost-faults.exe"
run_faults() {
    name="$1"; shift
    status=0
    "$wine_run" "$faults_exe" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
}

expect_text() {  # expect_text NAME TEXT
    grep -qF -- "$2" "$work/$1.out" "$work/$1.err" || { fail "$1: missing '$2'"; cat "$work/$1.out"; }
}

# what check printed of one file: from its "file N of M:" line to the next
block() {  # block NAME FILE
    awk -v f="$2" 'index($0, "file ") == 1 { on = (substr($0, length($0) - length(f) + 1) == f) } on' "$work/$1.out"
}

rm -rf "$work"; mkdir -p "$work"

if [ "$part" = batch ] || [ "$part" = batch-faults ]; then
    . "$(dirname "$0")/moviehost_batch_test.sh"
    [ "$failures" = 0 ] && echo "moviehost batches: all checks passed"
    exit "$failures"
fi
if [ "$part" = content ]; then
    . "$(dirname "$0")/moviehost_content_test.sh"
    [ "$failures" = 0 ] && echo "moviehost, what the files ask for: all checks passed"
    exit "$failures"
fi
if [ "$part" = jobs ]; then
    . "$(dirname "$0")/moviehost_jobs_test.sh"
    [ "$failures" = 0 ] && echo "moviehost check --jobs: all checks passed"
    exit "$failures"
fi

# the sample movie the build makes, played with no argument
run sample --screenshot "$(winpath "$work/sample.png")"
marked wine10-rectangle 'shows wine10-rectangle "$work/sample.out"' \
    eval '[ "$status" = 0 ] || fail "sample: exit status $status, expected 0"'
expect_text sample "rendered:   yes"
expect_text sample "length:     4.00 s"
expect_text sample "reached"
marked wine10-rectangle 'shows wine10-rectangle "$work/sample.out"' \
    expect_text sample "picture:    covers 100% of the 800x600 rectangle, nothing outside it"
marked wine10-rectangle 'shows wine10-rectangle "$work/sample.out"' expect_text sample "result:     plays"
head -c 8 "$work/sample.png" 2>/dev/null | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" ||
    fail "sample: no PNG contact sheet"

# Files made beside the corpus: mistakes a content maker makes with paths.
files="$work/files"
mkdir -p "$files/folder.avi" "$files/a" "$files/b"
: >"$files/empty.avi"
printf 'this is not a movie\n' >"$files/notes.avi"
cp "$media/quarters.mp4" "$files/café.mp4"               # in code page 1252
cp "$media/quarters.mp4" "$files/видео.mp4"              # not in it
cp "$media/quarters.mp4" "$files/a/intro.mp4"            # two files of one name
cp "$media/quarters.mp4" "$files/b/intro.mp4"
# paths of 254 characters (the longest the module reads) and 255, as Windows paths
prefix="$(winpath "$files/")"
for length in 254 255; do
    n=$((length - ${#prefix} - 4))
    name="$(printf "%${n}s" "" | tr ' ' 'p').mp4"
    cp "$media/quarters.mp4" "$files/$name"
    eval "long$length=\"\$files/\$name\""
done
[ ${#prefix} -lt 200 ] || fail "the work folder's path is too long for the path-length cases"

# The full check, played to the end, as people read it. Each row: the file,
# its verdict, and key words of its reasons. With --timeout 120 each player
# may take 135 s to answer, not moviehost's 60 s for a file whose length is
# unknown: the cut file without its index answers in about 17 s alone, and
# gave no answer within 60 s on a machine loaded three times over (every file
# here reaches its end or fails long before 120 s). The cut file's player may
# hang in the platform's graph building (wine-preroll-hang): the backtraces
# of a player that lived 60 s are its signature.
watch_start "$exe" "$work/full.bt"
run full check --timeout 120 --screenshot "$(winpath "$work/shots")" -- \
    "$(winpath "$media/quarters.mp4")" "$(winpath "$media/check-sound.mp4")" "$(winpath "$media/check-cut.mp4")" \
    "$(winpath "$media/check-fade.mp4")" "$(winpath "$files/café.mp4")" "$(winpath "$files/a/intro.mp4")" \
    "$(winpath "$files/b/intro.mp4")" "$(winpath "$files/notes.avi")" "$(winpath "$media/check-cut.avi")" \
    "$(winpath "$media/check-cut-noindex.mp4")"
watch_stop "$work/full.bt"
[ "$status" = 1 ] || fail "full: exit status $status, expected 1"
# the last column: the known platform fault that the row's check meets (the
# cut AVI has none: its own fault, the 4 s its header declares, is named
# beside Wine 10's renderer in a window of its own, and its row holds there)
row() {
    printf '%s\n' "$out" | grep -qF "result:     $verdict" || { fail "full: $file is not '$verdict'"; printf '%s\n' "$out"; }
    [ -z "$words" ] || printf '%s\n' "$out" | grep -qF -- "$words" || { fail "full: $file: missing '$words'"; printf '%s\n' "$out"; }
}
while IFS='|' read -r file verdict words fault; do
    out="$(block full "$file")"
    [ -n "$out" ] || { fail "full: nothing printed for $file"; continue; }
    printf '%s\n' "$out" >"$work/row.out"
    marked "${fault:-none}" 'shows "$fault" "$work/row.out"' row
done <<'EOF'
quarters.mp4|plays|end:        reached 2.|wine10-rectangle
check-sound.mp4|plays|note:       this machine has no sound device, so the sound was not rendered|wine10-rectangle
check-cut.mp4|partial|of its 4.00 s: the file may be cut off|
check-fade.mp4|plays|picture:    covers 100% of the 800x600 rectangle|wine10-rectangle
café.mp4|plays||wine10-rectangle
a\intro.mp4|plays|sheet:|wine10-rectangle
notes.avi|does not play|it is not a movie, or there is no decoder|
check-cut.avi|partial|the file declares 4.00 s but holds only 0.|
check-cut-noindex.mp4|does not play|result:     does not play: the file ends inside its data and has no index ('moov' box): it was cut off|wine-preroll-hang
EOF
# the cut file's player that hung in the platform's parser (its row's fault,
# met above) leaves that file not judged, and the count says so
block full "check-cut-noindex.mp4" >"$work/row.out"
summary="10 files: 6 play, 2 partial, 2 do not play"
! fault_in_force wine-preroll-hang || ! shows wine-preroll-hang "$work/row.out" ||
    summary="10 files: 6 play, 2 partial, 1 does not play, 1 not judged"
marked wine10-rectangle 'shows wine10-rectangle "$work/full.out"' \
    expect_text full "$summary"
# the platform reads the cut AVI's length from what is left: about half a second
block full "check-cut.avi" | grep -q "holds only 0\.[3-7][0-9] s" || fail "full: the cut AVI's length is not about 0.5 s"
# where its data ends, about 1.7 s after Play on an idle machine, read later
# on a busy one (2.08 s beside twice the cores of load), far from its 4 s
block full "check-cut.mp4" | grep -Eq "ends at [12]\.[0-9][0-9] s of its 4\.00 s" ||
    fail "full: the cut file's end is not where its data ends (about 1.7 s, under 3 s)"
grep -q "file 3 of 10: " "$work/full.out" || fail "full: no 'file 3 of 10'"
grep -q "playing: .*(file 3 of 10)" "$work/full.out" || fail "full: no progress line with 'file 3 of 10'"
sheets=$(ls "$work/shots" | grep -c 'intro\.mp4-.*\.png$')
[ "$sheets" = 2 ] || fail "full: the two intro.mp4 got $sheets sheets, expected 2"

# The quick check with JSON, over the files whose verdict the graph and the
# first second decide, and a report of them.
set -- "$(winpath "$media/check-1080p.mp4")" "$(winpath "$media/check-letterbox.mp4")" \
    "$(winpath "$media/check-fade.mp4")" "$(winpath "$media/check-mjpeg.avi")" "$(winpath "$media/check-mpeg1.mpg")" \
    "$(winpath "$media/check-cut.avi")" "$(winpath "$files/empty.avi")" "$(winpath "$files/folder.avi")" "$(winpath "$files/missing.avi")" \
    "$(winpath "$long254")" "$(winpath "$long255")" "$(winpath "$files/видео.mp4")"
run quick check --quick --json --report "$(winpath "$work/report")" "$@"
[ "$status" = 1 ] || fail "quick: exit status $status, expected 1"
python3 - "$work/quick.out" "$platform_version" "$(dirname "$0")" "$work/quick.err" "$@" <<'EOF' || fail "quick: the JSON is not what it should be"
import json, re, sys
sys.path.insert(0, sys.argv[3])
import busy_machine, platform_fault
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
platform = sys.argv[2]
# the files as given; one the busy machine could not judge beside the others
# is checked again alone and written after the rest, as standard error says
given = sys.argv[5:]
again = re.findall(r"^moviehost: (.*) is checked again at the end of the run", open(sys.argv[4], encoding="utf-8",
                   errors="replace").read(), re.M)
order = [i for i, f in enumerate(given) if f not in again] + [given.index(f) for f in again if f in given]
# the platform as moviehost names it in a reason: "Wine 8.0's DirectShow"
wine = "Wine %s." % platform[5:].split(".")[0] if platform.startswith("wine-") else "Windows"
# known platform faults (the table, through platform_fault.py): in force on
# this platform, moviehost's words for it
faults = {f: (platform_fault.measured_on(platform_fault.find(f), platform), words)
          for f, words in (("wine10-rectangle", "spills out of the 800x600 rectangle"),
                           ("wine10-avi-window", "went to another renderer"))}
# first the platform's own check: on Wine 8 it passes, with nothing to say;
# on Wine 10 it finds the ignored rectangle, a known platform fault
selfcheck = json.loads(lines.pop(0)) if lines else {}
if (selfcheck.get("schema"), selfcheck.get("kind")) != (2, "platform"):
    print("the first object is not the platform's check:", selfcheck); sys.exit(1)
if faults["wine10-rectangle"][0]:
    if selfcheck.get("passed"):
        print("the platform's check passed on", platform, "although marked with wine10-rectangle: drop the mark"); sys.exit(1)
    if not any("ignores the destination rectangle" in r for r in selfcheck.get("reasons", [])):
        print("the platform's check failed without naming the ignored rectangle:", selfcheck); sys.exit(1)
    print("KNOWN PLATFORM FAULT %s wine10-rectangle in moviehost_test.sh: quick: the platform's own check" % platform)
elif (selfcheck.get("passed"), selfcheck.get("codes")) != (True, []):
    print("the first object is not a platform that passed:", selfcheck); sys.exit(1)
# file (by its ending), verdict, words one reason holds, coverage: None, a
# number, or "some"; the known platform fault its checks meet
table = [
    ("check-1080p.mp4", "partial", ["of the 800x600 rectangle", "1920x1080", "larger than the window"], "some",
     "wine10-rectangle"),
    ("check-letterbox.mp4", "plays", [], 1.0, "wine10-rectangle"),
    ("check-fade.mp4", "plays", [], 1.0, "wine10-rectangle"),
    ("check-mjpeg.avi", "plays", [], 1.0, "wine10-rectangle"),
    ("check-mpeg1.mpg", "does not play", ["no decoder for its format", wine, "Windows may differ"], None, None),
    # what is left of it (0.52 s) ends about when the quick look does: whether
    # its end is seen depends on when the first picture came, the verdict not
    ("check-cut.avi", "partial", ["declares 4.00 s but holds only"], 1.0, "wine10-avi-window"),
    ("empty.avi", "does not play", ["empty"], None, None),
    ("folder.avi", "does not play", ["folder"], None, None),
    ("missing.avi", "does not play", ["does not exist"], None, None),
    ("p.mp4", "plays", [], 1.0, "wine10-rectangle"),
    ("p.mp4", "does not play", ["255 characters", "first 254"], None, None),
    ("видео.mp4", "does not play", ["code page 1252", "'в', 'и', 'д', 'е', 'о'"], None, None),
]
errors = []
def bad(*parts): errors.append(" ".join(map(str, parts)))
def under_mark(fault, o, before):
    """The row's checks under the fault's mark, as marked in platform_faults.sh."""
    if fault is None or not faults[fault][0]:
        return
    met = errors[before:]
    if not met:
        bad(o["file"], "is marked with the known platform fault", fault, "of", platform, "but passed: drop the mark")
    elif any(faults[fault][1] in r for r in o["reasons"]):
        del errors[before:]
        print("KNOWN PLATFORM FAULT %s %s in moviehost_test.sh: quick: %s (%d marked checks met it)"
              % (platform, fault, o["file"], len(met)))
if len(lines) != len(table): bad("expected %d lines, got %d" % (len(table), len(lines)))
unseen = 0
for line, (ending, verdict, words, coverage, fault) in zip(lines, [table[i] for i in order]):
    before = len(errors)
    o = json.loads(line)
    # what a machine too busy to judge the file left: said, and neither the
    # row's verdict nor a failure
    if busy_machine.busy_not_judged(o) and str(o.get("file", "")).endswith(ending):
        print(busy_machine.line("moviehost_test.sh", "quick", o))
        continue
    # its own verdict, but no picture: it ended before a machine that slow
    # could be counted on to show one (808 beside its reasons). Neither a
    # coverage nor a sheet is wanted, nor the platform's fault of a picture,
    # and the report has a contact sheet fewer.
    if coverage is not None and busy_machine.picture_not_judged(o) and str(o.get("file", "")).endswith(ending):
        print(busy_machine.picture_line("moviehost_test.sh", "quick", o))
        unseen += 1
        coverage = fault = None
    for key, kind in [("file", str), ("verdict", str), ("reasons", list), ("warnings", list)]:
        if not isinstance(o.get(key), kind): bad(ending, "has no", key, "of type", kind.__name__)
    for key in ("length_s", "end_s", "coverage", "sheet"):
        if key not in o: bad(ending, "has no", key)
    if not o["file"].endswith(ending): bad(o["file"], "is not", ending)
    if o["verdict"] != verdict: bad(o["file"], "is", o["verdict"], "not", verdict, o["reasons"])
    text = " ".join(o["reasons"])
    for w in words:
        if w not in text: bad(o["file"], "reasons lack", repr(w), o["reasons"])
    if verdict == "plays" and o["reasons"]: bad(o["file"], "plays with reasons", o["reasons"])
    unchecked = "the end was not checked (--quick)" in o["warnings"]
    if verdict != "does not play" and o["end_s"] is None and not unchecked:
        bad(o["file"], "does not say the end was not checked")
    if o["end_s"] is not None and unchecked: bad(o["file"], "has an end, and says it was not checked")
    c = o["coverage"]
    if coverage is None and c is not None: bad(o["file"], "has a coverage", c)
    if coverage == "some" and not (isinstance(c, float) and 0.2 < c < 0.6): bad(o["file"], "coverage", c)
    if isinstance(coverage, float) and c != coverage: bad(o["file"], "coverage", c)
    if (o["sheet"] is None) != (coverage is None): bad(o["file"], "sheet", o["sheet"])
    under_mark(fault, o, before)
long = [json.loads(l)["file"] for i, l in zip(order, lines) if i in (9, 10)]
long.sort(key=len)
if [len(f) for f in long] != [254, 255]: bad("the long paths are", [len(f) for f in long], "characters")
# the report's contact sheets are those of the files whose picture was seen
open(sys.argv[1] + ".sheets", "w").write("%d\n" % (sum(1 for row in table if row[3] is not None) - unseen))
print("\n".join(errors))
sys.exit(1 if errors else 0)
EOF
sheets="$(cat "$work/quick.out.sheets" 2>/dev/null || echo 6)"
[ -s "$work/report/index.html" ] || fail "quick: no report"
# it opens from its folder: nothing on the page comes from elsewhere
grep -Eiq '(src|href)="[a-z]+:|//' "$work/report/index.html" && fail "report: refers to something outside its folder"

# The report in a real browser, from its folder: the verdicts are on the page
# and the contact sheets show (their grey background fills part of the shot).
# The browser is part of the test: configuring the build requires it, and
# tools/setup.sh installs it.
[ -x "$chromium" ] || fail "report: no browser to look at it: '$chromium' is not a program"
if [ -x "$chromium" ]; then
    profile="$work/chromium-profile"; mkdir -p "$profile"
    sandbox=""; [ "$(id -u)" = 0 ] && sandbox="--no-sandbox"
    browse() {
        timeout 60 "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
            --disable-component-update --disable-sync --user-data-dir="$profile" $sandbox "$@" \
            "file://$work/report/index.html" 2>>"$work/chromium.err"
    }
    browse --dump-dom >"$work/report.dom"
    spilled='grep -qF "spills out of the 800x600 rectangle" "$work/report.dom"'
    marked wine10-rectangle "$spilled" eval '[ "$(grep -o '"'"'class="verdict partial"'"'"' "$work/report.dom" | wc -l)" = 2 ] || fail "report: not two partial rows"'
    marked wine10-rectangle "$spilled" eval '[ "$(grep -o '"'"'class="verdict plays"'"'"' "$work/report.dom" | wc -l)" = 4 ] || fail "report: not four rows that play"'
    [ "$(grep -o 'class="verdict does-not-play"' "$work/report.dom" | wc -l)" = 6 ] || fail "report: not six rows that do not play"
    marked wine10-rectangle "$spilled" eval 'grep -qF "picture covers" "$work/report.dom" || fail "report: the reason of the partial row is missing"' 
    [ "$(grep -o '<img class="sheet"' "$work/report.dom" | wc -l)" = "$sheets" ] || fail "report: not $sheets contact sheets"
    # Every reasons cell keeps room to read in a common browser window: the
    # page measured by a script added to a copy of it.
    sed 's|</body>|<script>const em = parseFloat(getComputedStyle(document.body).fontSize); const w = Math.min(...[...document.querySelectorAll("td.reasons")].map(td => td.getBoundingClientRect().width)); document.body.setAttribute("data-reasons-em", (w / em).toFixed(1));</script></body>|' \
        "$work/report/index.html" >"$work/report/measure.html"
    for size in 1200,1000 1920,1080; do
        em=$(timeout 60 "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
            --disable-component-update --disable-sync --user-data-dir="$profile" $sandbox --window-size=$size \
            --dump-dom "file://$work/report/measure.html" 2>>"$work/chromium.err" |
            sed -n 's/.*data-reasons-em="\([0-9.]*\)".*/\1/p')
        echo "report at $size: the narrowest reasons cell is ${em:-?} em wide"
        python3 -c "import sys; sys.exit(0 if float(sys.argv[1] or 0) >= 15 else 1)" "$em" ||
            fail "report: at $size the reasons column is ${em:-not measured} em wide, less than 15"
    done
    browse --screenshot="$work/report.png" --window-size=1400,4000 >/dev/null
    ffmpeg -loglevel error -y -i "$work/report.png" -f rawvideo -pix_fmt rgb24 "$work/report.rgb" 2>/dev/null
    python3 - "$work/report.rgb" "$sheets" <<'EOF' || fail "report: the contact sheets do not show in the browser"
import sys
data = open(sys.argv[1], "rb").read()
grey = sum(1 for i in range(0, len(data) - 2, 3) if data[i] == data[i + 1] == data[i + 2] == 0x30)
print("sheet background pixels in the shot:", grey, "for", sys.argv[2], "sheets")
sys.exit(0 if grey > (int(sys.argv[2]) - 1) * 20000 else 1)
EOF
fi

# On a terminal (a pseudo-terminal of its own, through script) the name comes
# out as typed too, through the console rather than as bytes
status=0
# (relative to the game's folder: the console wraps lines at 80 columns)
script -qec "\"$wine_run\" \"$exe\" check --quick --game-dir '$(winpath "$files")' café.mp4 2>/dev/null" \
    "$work/terminal.typescript" >/dev/null 2>&1 || status=$?
marked wine10-rectangle 'shows wine10-rectangle "$work/terminal.typescript"' \
    eval '[ "$status" = 0 ] || fail "terminal: exit status $status, expected 0"'
python3 - "$work/terminal.typescript" <<'EOF' || fail "terminal: the name is not shown as typed"
import sys
text = open(sys.argv[1], "rb").read().split(b"\n", 1)[1]  # the first line is script's own, with the command
sys.exit(0 if "café.mp4".encode() in text and b"result:     " in text else 1)
EOF
marked wine10-rectangle 'shows wine10-rectangle "$work/terminal.typescript"' \
    eval 'grep -qF "result:     plays" "$work/terminal.typescript" || fail "terminal: café.mp4 does not play"' 

# --game-dir: the path is the game's relative one, checked as such, although
# the full path is longer than the module reads; a pattern that no shell has
# expanded (Windows' command interpreter leaves it) is expanded by moviehost
deep="$work/game/$(printf '%200s' '' | tr ' ' 'd')"
mkdir -p "$deep/movies"
cp "$media/quarters.mp4" "$deep/movies/intro.mp4"
run gamedir check --quick --game-dir "$(winpath "$deep")" 'movies\*.mp4' 'movies\outro.mp4'
[ "$status" = 1 ] || fail "gamedir: exit status $status, expected 1"
block gamedir 'movies\intro.mp4' >"$work/row.out"
marked wine10-rectangle 'shows wine10-rectangle "$work/row.out"' \
    eval 'grep -qF "result:     plays" "$work/row.out" || fail "gamedir: the relative path does not play"' 
block gamedir 'movies\outro.mp4' | grep -qF "the file does not exist" || fail "gamedir: the missing file is not named"

# With a sound device (a null ALSA device) the same file's sound is rendered:
# the note is about the machine, not the file.
mkdir -p "$work/home"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"
status=0
HOME="$work/home" "$wine_run" "$exe" check --quick "$(winpath "$media/check-sound.mp4")" \
    >"$work/sounddevice.out" 2>"$work/sounddevice.err" || status=$?
marked wine10-rectangle 'shows wine10-rectangle "$work/sounddevice.out"' \
    eval '[ "$status" = 0 ] || fail "sounddevice: exit status $status, expected 0"'
marked wine10-rectangle 'shows wine10-rectangle "$work/sounddevice.out"' expect_text sounddevice "result:     plays"
grep -q "no sound device" "$work/sounddevice.out" && fail "sounddevice: blames the machine although it has a device"

# Names made on this side that Windows cannot hold, each of a movie that
# plays: each is said for what it is, not as a file that does not exist, and
# the list command refuses such a name in the same words.
names="$work/names"
mkdir -p "$names"
tab="$(printf 'tab\there.mp4')"
newline="$(printf 'line\nbreak.mp4x')"; newline="${newline%x}"
for name in "$tab" "$newline" 'a<b>.mp4' 'say "hi".mp4' 'pipe|d.mp4' 'nul.mp4' 'intro.mp4.' 'a<b.ini'; do
    cp "$media/quarters.mp4" "$names/$name"
done
run names check --quick --json -- "$(winpath "$names/$tab")" "$(winpath "$names/$newline")" \
    "$(winpath "$names/a<b>.mp4")" "$(winpath "$names/say \"hi\".mp4")" "$(winpath "$names/pipe|d.mp4")" \
    "$(winpath "$names/nul.mp4")" "$(winpath "$names/intro.mp4.")"
[ "$status" = 1 ] || fail "names: exit status $status, expected 1"
python3 - "$work/names.out" <<'EOF' || fail "names: not said for what they are"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()[1:]  # the platform's own check first
# the name's ending, its code, words its reason holds
table = [("tab\there.mp4", 108, "a tab"), ("line\nbreak.mp4", 108, "a line break"), ("a<b>.mp4", 108, "'<'"),
         ('say "hi".mp4', 108, "'\"'"), ("pipe|d.mp4", 108, "'|'"), ("nul.mp4", 109, "NUL"),
         ("intro.mp4.", 110, 'would look for "intro.mp4"')]
errors = []
if len(lines) != len(table): errors.append("expected %d lines, got %d: %s" % (len(table), len(lines), lines))
for line, (ending, code, words) in zip(lines, table):
    o = json.loads(line)
    if not o["file"].endswith(ending): errors.append("%r is not %r" % (o["file"], ending)); continue
    if (o["verdict"], o["codes"]) != ("does not play", [code]):
        errors.append("%r: %s %s, expected does not play [%d]" % (ending, o["verdict"], o["codes"], code))
    if not any(words in r for r in o["reasons"]): errors.append("%r: reasons lack %r: %s" % (ending, words, o["reasons"]))
print("\n".join(errors))
sys.exit(1 if errors else 0)
EOF
run names_list list "$(winpath "$names/a<b.ini")"
[ "$status" = 1 ] || fail "names_list: exit status $status, expected 1"
expect_text names_list "holds '<', which no file's name on Windows may have"

run usage --timeout soon
[ "$status" = 2 ] || fail "usage: exit status $status, expected 2"
expect_text usage "--timeout needs a number of seconds, not 'soon'"

run empty_argument check ""
[ "$status" = 2 ] || fail "empty argument: exit status $status, expected 2"
expect_text empty_argument "an empty argument is neither an option nor a file"

# after --, an argument that looks like an option is a file
run dashdash check --quick -- --quick
[ "$status" = 1 ] || fail "dashdash: exit status $status, expected 1"
expect_text dashdash "result:     does not play: the file does not exist"

[ "$failures" = 0 ] && echo "moviehost: all checks passed"
exit "$failures"
