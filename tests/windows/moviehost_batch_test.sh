# Sourced by moviehost_test.sh (MOVIEHOST_TEST_PART=batch), with its run,
# fail, winpath and block: each file checked in a player process of its own.
# A player that dies or hangs costs its file only; the exit status alone
# says how the batch went.

# the players of the files named crash.mp4 and hang.mp4 and the grandchild
# (this program with no arguments) still running
leftovers() {
    winexe="$(winpath "$exe")"
    for p in /proc/[0-9]*; do
        args="$(cat "$p/cmdline" 2>/dev/null | tr '\0' ' ')"
        case "$args" in
            "$winexe"*crash.mp4*|"$winexe"*hang.mp4*|"$winexe"|"$winexe ") echo "${p#/proc/}" ;;
        esac
    done
}

# A player that crashes and one that hangs (test-only faults, met while the
# movie plays), in the middle of a batch.
cp "$media/quarters.mp4" "$work/crash.mp4"
cp "$media/quarters.mp4" "$work/hang.mp4"
status=0
MOVIEHOST_TEST_CHILD_FAULT="crash:crash.mp4,hang:hang.mp4" "$wine_run" "$exe" check --timeout 4 -- \
    "$(winpath "$media/quarters.mp4")" "$(winpath "$work/crash.mp4")" "$(winpath "$work/hang.mp4")" \
    "$(winpath "$media/quarters.avi")" >"$work/faults.out" 2>"$work/faults.err" || status=$?
[ "$status" = 1 ] || fail "faults: exit status $status, expected 1"
while IFS='|' read -r file words; do
    out="$(block faults "$file")"
    printf '%s\n' "$out" | grep -qF -- "$words" || { fail "faults: $file: missing '$words'"; printf '%s\n' "$out"; }
done <<'EOF'
quarters.mp4|result:     plays
crash.mp4|result:     does not play: the player crashed with exit code 0xC0000005
crash.mp4|note:       the player last printed: Unhandled exception: page fault on write access to 0x00000000
hang.mp4|result:     does not play: the player gave no answer within 20 s and was stopped
quarters.avi|result:     plays
EOF
# what the dying player printed is shown as text, its half answer is not taken for one
block faults crash.mp4 | grep -q 'moviehost-child' && fail "faults: the crashed player's half answer is shown"
block faults crash.mp4 | LC_ALL=C grep -q "$(printf '[\001\377]')" && fail "faults: control bytes passed on"
expect_text faults "4 files: 2 play, 0 partial, 2 do not play (2 of them in a player that died or hung)"
# the platform's own check passes on Wine 8, and then says nothing
grep -q '^platform:' "$work/faults.out" && fail "faults: the platform's check spoke on a platform that passes"
left="$(leftovers)"
[ -z "$left" ] || { fail "faults: processes left after the batch: $left"; ps -o pid,args -p "$(echo $left | tr ' ' ',')"; }

# The corpus, as JSON. Each row: the file, its verdict with the codes its
# reasons must hold after a colon, the codes its notes must hold, and words one
# of its reasons holds. A verdict of "-" is one whose rule is not built yet:
# the file must get a verdict of some kind, and the test says which it got.
cat >"$work/corpus.table" <<'EOF'
check-width854.mp4|partial:421||854
check-width853.webm|partial:421||853
check-width250.mp4|partial:421||250
check-damaged.mp4|-||
check-1fps.mp4|-||
check-ffv1.avi|plays||
check-4k.mp4|does not play:601||the player ran out of memory
check-huffyuv.avi|plays||
check-rotated.mp4|partial:409||turned 90
check-late-video.mp4|plays|907|
check-shifted-times.mp4|plays|908|
check-unfilled.avi|plays|910|
check-image.mp4|partial:503||GIF
check-audio-only.mp4|does not play:204||
check-two-videos.mp4|partial:402||
check-cut90.mp4|partial:303||
EOF
set --
while IFS='|' read -r file verdict notes words; do set -- "$@" "$(winpath "$media/$file")"; done <"$work/corpus.table"
run corpus check --json -- "$@"
[ "$status" = 1 ] || fail "corpus: exit status $status, expected 1"
python3 - "$work/corpus.out" "$work/corpus.table" <<'EOF' || fail "corpus: the verdicts are not what they should be"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
platform = json.loads(lines.pop(0)) if lines else {}
if (platform.get("kind"), platform.get("passed"), platform.get("codes")) != ("platform", True, []):
    print("the first object is not a platform that passed:", platform); sys.exit(1)
table = [l.split("|") for l in open(sys.argv[2], encoding="utf-8").read().splitlines()]
errors = []
def bad(*parts): errors.append(" ".join(map(str, parts)))
if len(lines) != len(table): bad("expected %d lines, got %d" % (len(table), len(lines)))
for line, (ending, verdict, notes, words) in zip(lines, table):
    verdict, _, codes = verdict.partition(":")
    try:
        o = json.loads(line)
    except ValueError:
        bad("not JSON:", line[:200]); continue
    if not o.get("file", "").endswith(ending): bad(o.get("file"), "is not", ending); continue
    if o.get("verdict") not in ("plays", "partial", "does not play"): bad(ending, "has no verdict:", o.get("verdict"))
    elif verdict == "-": print("not judged yet by its own rule:", ending, "got", o["verdict"], o["reasons"])
    elif o["verdict"] != verdict: bad(ending, "is", o["verdict"], "not", verdict, o["reasons"])
    if words and words not in " ".join(o.get("reasons", [])): bad(ending, "reasons lack", repr(words), o.get("reasons"))
    for c in codes.split(",") if codes else []:
        if int(c) not in o.get("codes", []): bad(ending, "has the codes", o.get("codes"), "without", c)
    for c in notes.split(",") if notes else []:
        if int(c) not in o.get("warning_codes", []): bad(ending, "has the note codes", o.get("warning_codes"), "without", c)
print("\n".join(errors))
sys.exit(1 if errors else 0)
EOF

# The exit status alone: all "plays" is 0, a worst of "partial" is 1
run allplay check --quick -- "$(winpath "$media/quarters.mp4")" "$(winpath "$media/quarters.avi")"
[ "$status" = 0 ] || fail "allplay: exit status $status, expected 0"
run worstpartial check -- "$(winpath "$media/quarters.mp4")" "$(winpath "$media/check-cut.mp4")"
[ "$status" = 1 ] || fail "worstpartial: exit status $status, expected 1"
expect_text worstpartial "2 files: 1 plays, 1 partial, 0 do not play"
