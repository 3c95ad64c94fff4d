#!/bin/sh
# moviehost list on real list files, as a person writing permovie.ini runs it:
# what they read and the exit status.
#   moviehost_list_test.sh WINE_RUN MOVIEHOST_EXE WORK_DIR
set -u
wine_run="$1"; exe="$2"; work="$3"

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

[ "$failures" = 0 ] && echo "moviehost list: all checks passed"
exit "$failures"
