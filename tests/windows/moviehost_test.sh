#!/bin/sh
# moviehost on real files, as a person checking movies runs it: what they read
# and the exit status.
#   moviehost_test.sh WINE_RUN MOVIEHOST_EXE MEDIA_DIR WORK_DIR
set -u
wine_run="$1"; exe="$2"; media="$3"; work="$4"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# run NAME ARGS...: output in $work/NAME.out, exit status in $status
run() {
    name="$1"; shift
    status=0
    "$wine_run" "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
}

expect_text() {  # expect_text NAME TEXT
    grep -qF -- "$2" "$work/$1.out" "$work/$1.err" || { fail "$1: missing '$2'"; cat "$work/$1.out"; }
}

rm -rf "$work"; mkdir -p "$work"

# the sample movie the build makes, played with no argument
run sample --screenshot "$(winpath "$work/sample.bmp")"
[ "$status" = 0 ] || fail "sample: exit status $status, expected 0"
expect_text sample "rendered:   yes"
expect_text sample "length:     4.00 s"
expect_text sample "reached"
expect_text sample "picture:    drawn inside the 800x600 rectangle, nothing outside it"
expect_text sample "result:     plays"
head -c 2 "$work/sample.bmp" 2>/dev/null | grep -q BM || fail "sample: no BMP screenshot"

# a movie that plays, one that does not exist, one that is not a movie
printf 'this is not a movie\n' >"$work/notes.avi"
run check check "$(winpath "$media/quarters.mp4")" "$(winpath "$work/missing.avi")" "$(winpath "$work/notes.avi")" \
    --screenshot "$(winpath "$work/shots")"
[ "$status" = 1 ] || fail "check: exit status $status, expected 1"
expect_text check "the file does not exist (0x80070002)"
expect_text check "no filters can play it"
expect_text check "2 of 3 files would not play"
[ "$(grep -c 'result:     plays' "$work/check.out")" = 1 ] || fail "check: expected exactly one movie to play"
[ -s "$work/shots/quarters-mp4.bmp" ] || fail "check: no screenshot of quarters.mp4"

run usage --timeout soon
[ "$status" = 2 ] || fail "usage: exit status $status, expected 2"
expect_text usage "--timeout needs a number of seconds, not 'soon'"

[ "$failures" = 0 ] && echo "moviehost: all checks passed"
exit "$failures"
