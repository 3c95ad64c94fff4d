#!/bin/sh
# moviehost's report as a studio uses it: the fixes it suggests, run with
# ffmpeg, give files that play.
#   moviehost_report_test.sh WINE_RUN MOVIEHOST_EXE MEDIA_DIR WORK_DIR FFMPEG
set -u
wine_run="$1"; exe="$2"; media="$3"; work="$4"; ffmpeg="$5"
ffprobe="$(dirname "$ffmpeg")/ffprobe"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

rm -rf "$work"; mkdir -p "$work"

# Files that need re-encoding, one of each kind the fix table has a command
# for, made here the way content makers' tools make them.
bad="$work/bad"; mkdir -p "$bad"
ff="$ffmpeg -nostdin -loglevel error -y"
h264="-c:v libx264 -pix_fmt yuv420p"
$ff -f lavfi -i testsrc=size=320x240:rate=25:duration=2 $h264 "$work/source.mp4"
# a phone's clip: the track asks to be turned (ffmpeg 6 and later take it as
# an option, 5 as stream metadata)
$ff -display_rotation:v:0 90 -i "$work/source.mp4" -c copy "$bad/rotated.mp4" 2>/dev/null ||
    $ff -i "$work/source.mp4" -c copy -metadata:s:v:0 rotate=90 "$bad/rotated.mp4"
$ff -f lavfi -i testsrc=size=854x480:rate=25:duration=2 $h264 "$bad/width854.mp4"
$ff -f lavfi -i sine=frequency=440:duration=3 -itsoffset 1 -i "$work/source.mp4" -map 1:v -map 0:a -c:v copy -c:a aac \
    "$bad/late-video.mp4"
$ff -f lavfi -i testsrc=size=320x240:rate=25:duration=3 $h264 -output_ts_offset 5 "$bad/shifted.mp4"
# written to a pipe: the muxer never went back to fill in the header
$ff -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -c:v rawvideo -pix_fmt bgr24 -f avi pipe:1 >"$bad/unfilled.avi"
$ff -f lavfi -i testsrc=size=160x120:rate=10:duration=1 -f gif "$bad/image.mp4"
$ff -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
    -map 0:v -map 1:v $h264 "$bad/two-videos.mp4"
cp "$media/check-1080p.mp4" "$media/check-mpeg1.mpg" "$bad/"

check() {  # check NAME FILE...: JSON lines in $work/NAME.jsonl
    name="$1"; shift
    args=""
    for f in "$@"; do args="$args $(winpath "$f")"; done
    # shellcheck disable=SC2086
    "$wine_run" "$exe" check --json $args >"$work/$name.jsonl" 2>"$work/$name.err"
}

check bad "$bad"/*
# each file: the code it must have, the fix's code; every fix command is run
python3 - "$work/bad.jsonl" "$work/fixes.sh" "$ffmpeg" <<'PY' || fail "fixes: the checked files do not carry their fixes"
import json, re, sys
lines, script, ffmpeg = open(sys.argv[1], encoding="utf-8").read().splitlines(), sys.argv[2], sys.argv[3]
table = {  # file: a code its fix must answer (None: the rules of this build see nothing wrong)
    "rotated.mp4": 409, "check-1080p.mp4": 407, "check-mpeg1.mpg": 201, "image.mp4": 503,
    "late-video.mp4": 907, "shifted.mp4": 908, "two-videos.mp4": 402, "unfilled.avi": 910,
    "width854.mp4": None,
}
errors, commands = [], []
seen = set()
for line in lines:
    o = json.loads(line)
    if o.get("kind") != "file": continue
    name = o["file"].split("\\")[-1]
    seen.add(name)
    code = table.get(name, "unknown")
    fixes = {f["code"]: f for f in o["fixes"]}
    if code == "unknown": errors.append("a file not in the table: " + name); continue
    if code is not None:
        if code not in o["codes"] + o["warning_codes"]: errors.append("%s: no code %d in %s" % (name, code, o["codes"] + o["warning_codes"]))
        if code not in fixes or not fixes[code]["command"]: errors.append("%s: no command for %d: %s" % (name, code, o["fixes"]))
    command = next((f["command"] for f in o["fixes"] if f["command"]), None)
    # the command as printed, with the Windows paths made this machine's
    unix = re.sub(r'"Z:(\\[^"]*)"', lambda m: "'" + m.group(1).replace("\\", "/") + "'", command or "")
    if command and not unix.startswith("ffmpeg "): errors.append(name + ": the command is not ffmpeg's: " + command)
    if command: commands.append(unix.replace("ffmpeg ", ffmpeg + " -nostdin -loglevel error -y ", 1))
missing = set(table) - seen
if missing: errors.append("not checked: " + ", ".join(sorted(missing)))
open(script, "w").write("\n".join(commands) + "\n")
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY
sh -e "$work/fixes.sh" || fail "fixes: a suggested command failed"
# a width the platform draws skewed: re-encoded by the same command, it must play too
sed -n "s|^\\(.*\\)'[^']*/rotated.mp4' \\(.*\\)'[^']*/rotated-reencoded.mp4'\$|\\1'$bad/width854.mp4' \\2'$bad/width854-reencoded.mp4'|p" \
    "$work/fixes.sh" | sh -e || fail "fixes: the command failed on width854.mp4"
set -- "$bad"/*-reencoded.mp4
[ "$#" = 9 ] || fail "fixes: $# files re-encoded, expected 9"
check fixed "$@"
python3 - "$work/fixed.jsonl" "$ffmpeg" <<'PY' || fail "fixes: a re-encoded file does not play"
import json, subprocess, sys
errors = []
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    o = json.loads(line)
    if o.get("kind") != "file": continue
    name = o["file"].split("\\")[-1]
    print("%-30s %-14s %s %s" % (name, o["verdict"], o["codes"], o["warning_codes"]))
    if o["verdict"] != "plays": errors.append("%s: %s: %s" % (name, o["verdict"], o["reasons"]))
    if o["fixes"]: errors.append("%s still needs fixing: %s" % (name, o["fixes"]))
print("\n".join(errors))
sys.exit(1 if errors else 0)
PY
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

[ "$failures" = 0 ] && echo "moviehost report: all checks passed"
exit "$failures"
