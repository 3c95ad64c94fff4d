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

# background list files: one read whole, one that stops early, one with a
# byte-order mark, and the default path in the current folder
printf 'sky 10 20\r\nclouds\t-5 +7\n\nrain 0 0' >"$work/whole.ini"
run list_whole list "$(winpath "$work/whole.ini")"
[ "$status" = 0 ] || fail "list whole: exit status $status, expected 0"
expect_text list_whole "line 1: sky 10 20"
expect_text list_whole "line 2: clouds -5 7"
expect_text list_whole "line 4: rain 0 0"
expect_text list_whole "3 backgrounds would be loaded"

printf 'sky 10 20 extra\nclouds abc 7\nrain 1 2\n' >"$work/early.ini"
run list_early list "$(winpath "$work/early.ini")"
[ "$status" = 1 ] || fail "list early: exit status $status, expected 1"
expect_text list_early "line 1: sky 10 20"
expect_text list_early "line 2, column 1: 'clouds' where a number is expected: this entry and every one after it are ignored"
expect_text list_early "warning: line 1 has 4 fields"
expect_text list_early "1 background would be loaded; the rest of the file is ignored"

mkdir -p "$work/host/client_config"
printf '\357\273\277sky 1 2\n[backgrounds] 3 4\n' >"$work/host/client_config/permovie.ini"
status=0
(cd "$work/host" && "$wine_run" "$exe" list) >"$work/list_bom.out" 2>"$work/list_bom.err" || status=$?
[ "$status" = 0 ] || fail "list bom: exit status $status, expected 0"
expect_text list_bom "client_config\\permovie.ini"
expect_text list_bom "line 1: \\xEF\\xBB\\xBFsky 1 2"
expect_text list_bom "warning: line 1: the file begins with a byte-order mark"
expect_text list_bom "warning: line 2: '[backgrounds]' is read as a background's name"

run list_missing list "$(winpath "$work/none.ini")"
[ "$status" = 1 ] || fail "list missing: exit status $status, expected 1"
expect_text list_missing "cannot open the file: a background set loads no backgrounds from it"

run usage --timeout soon
[ "$status" = 2 ] || fail "usage: exit status $status, expected 2"
expect_text usage "--timeout needs a number of seconds, not 'soon'"

[ "$failures" = 0 ] && echo "moviehost: all checks passed"
exit "$failures"
