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

# The corpus's files that need re-encoding: one of each kind the fix table
# has a command for, and the widths this platform draws skewed.
bad="$work/bad"; mkdir -p "$bad"
for f in check-rotated.mp4 check-width854.mp4 check-width853.webm check-width250.mp4 check-late-video.mp4 \
    check-shifted-times.mp4 check-unfilled.avi check-image.mp4 check-two-videos.mp4 check-1080p.mp4 \
    check-mpeg1.mpg check-4k.mp4; do
    cp "$media/$f" "$bad/" || fail "fixes: no $f in the corpus"
done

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
    "check-rotated.mp4": 409, "check-1080p.mp4": 407, "check-mpeg1.mpg": 201, "check-image.mp4": 503,
    "check-late-video.mp4": 907, "check-shifted-times.mp4": 908, "check-two-videos.mp4": 402,
    "check-unfilled.avi": 910, "check-4k.mp4": (601, 602),
    "check-width854.mp4": None, "check-width853.webm": None, "check-width250.mp4": None,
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
        codes = code if isinstance(code, tuple) else (code,)
        given = o["codes"] + o["warning_codes"]
        if not set(codes) & set(given): errors.append("%s: none of %s in %s" % (name, codes, given))
        for c in set(codes) & set(given):
            if c not in fixes or not fixes[c]["command"]: errors.append("%s: no command for %d: %s" % (name, c, o["fixes"]))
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
# the files the rules pass: re-encoded by the same command, they must play too
for f in check-width854.mp4 check-width853.webm check-width250.mp4; do
    grep -q "/$f'" "$work/fixes.sh" && continue
    sed -n "s|^\\(.*\\)'[^']*/check-rotated.mp4' \\(.*\\)'[^']*/check-rotated-reencoded.mp4'\$|\\1'$bad/$f' \\2'$bad/${f%.*}-reencoded.mp4'|p" \
        "$work/fixes.sh" | sh -e || fail "fixes: the command failed on $f"
done
set -- "$bad"/*-reencoded.mp4
[ "$#" = 12 ] || fail "fixes: $# files re-encoded, expected 12"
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
