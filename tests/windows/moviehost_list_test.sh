#!/bin/sh
# moviehost list on real list files, as a person writing permovie.ini runs it:
# what they read and the exit status.
#   moviehost_list_test.sh WINE_RUN MOVIEHOST_EXE WORK_DIR
set -u
wine_run="$1"; exe="$2"; work="$3"

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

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

# list_case NAME STATUS BYTES TEXT...: the file made of BYTES (a printf format,
# octal escapes), listed; each TEXT must be in what is printed, or, after a
# '!', must not be.
list_case() {
    name="$1"; want="$2"; printf "$3" >"$work/$name.ini"; shift 3
    run "$name" list "$(winpath "$work/$name.ini")"
    [ "$status" = "$want" ] || { fail "$name: exit status $status, expected $want"; cat "$work/$name.out"; }
    for text in "$@"; do
        case "$text" in
            !*) if grep -qF -- "${text#!}" "$work/$name.out"; then fail "$name: unexpected '${text#!}'"; cat "$work/$name.out"; fi ;;
            *) expect_text "$name" "$text" ;;
        esac
    done
}

rm -rf "$work"; mkdir -p "$work"

# read whole: exit 0
list_case whole 0 'sky 10 20\r\nclouds\t-5 +7\n\nrain 0 0' \
    'line 1: sky 10 20' 'line 2: clouds -5 7' 'line 4: rain 0 0' '3 backgrounds would be loaded' '!warning'
list_case split 0 'sky\n10\n20\nclouds\n1\n2\n' \
    'line 1: sky 10 20' 'line 4: clouds 1 2' \
    'note: 2 entries run over several lines (the first at line 1): the module reads fields, not lines' '!warning'
if grep -q "$(printf '\r')" "$work/whole.out"; then fail "whole: carriage returns in the output of a pipe"; fi
list_case one_line 0 'a 1 2 b 3 4\n' 'line 1: a 1 2' 'line 1: b 3 4' '!warning' '!note'
list_case limits 0 'sky -2147483648 2147483647 rain +007 -0' \
    'line 1: sky -2147483648 2147483647' 'line 1: rain 7 0' '2 backgrounds would be loaded'
list_case empty 0 '' 'note: the file holds no entry' '0 backgrounds would be loaded'
list_case blank 0 ' \t\r\n\n' 'note: the file holds no entry' '0 backgrounds would be loaded'
list_case ctrlz_last 0 'sky 1 2\r\n\032' 'line 1: sky 1 2' 'a Ctrl-Z byte (0x1A) ends the file' 'nothing is lost' \
    '1 background would be loaded'

# reading stops early: exit 1
list_case shifted 1 'sky 10 20 extra\nclouds abc 7\nrain 1 2\n' \
    'line 1: sky 10 20' \
    "line 2, column 1: 'clouds' where a number is expected: this entry and every one after it are ignored" \
    "warning: line 1 has 4 fields: an entry is a name and two numbers, and entries run on across lines, so the fields after 'extra' shift" \
    '1 background would be loaded; the rest of the file is ignored'
list_case lone_cr 1 'sky 1 2\rrain 3 x\r' \
    'line 1: sky 1 2' "line 2, column 8: 'x' where a number is expected"
list_case incomplete 1 'sky 1 2\nrain 3' \
    "line 2, column 7: the file ends where the second number is expected: the last entry ('rain') is incomplete and ignored"
list_case too_big 1 'sky 2147483648 1\n' "line 1, column 5: '2147483648' is outside the range of a number"
list_case hex 1 'sky 0x10 5\nrain 1 2\n' "line 1, column 6: '0x10' reads as 0, and reading stops at 'x10'" \
    '0 backgrounds would be loaded; the rest of the file is ignored'
list_case exponent 1 'sky 1e3 5\n' "'1e3' reads as 1, and reading stops at 'e3'"
list_case letters 1 'sky 12abc 5\n' "'12abc' reads as 12, and reading stops at 'abc'"
list_case fraction 1 'sky 1 2\nrain 1.5 2\n' "line 2, column 7: '1.5' reads as 1, and reading stops at '.5'"
list_case glued_second 1 'sky 1 2abc\nrain 1 2\n' \
    "warning: line 1: '2abc' reads as 2, and 'abc' is read as the next entry's name" "line 2, column 1: 'rain'" '!fields'
list_case glued_sign 1 'sky 1-2\n' "warning: line 1: '1-2' reads as two numbers, 1 and -2" 'line 1: sky 1 -2' \
    'not as the file means'

# what other .ini files mean, named also when it stops the very first entry
list_case semicolon 1 '; backgrounds\nsky 1 2\n' \
    "line 1, column 3: 'backgrounds' where a number is expected" \
    "warning: line 1: ';' starts no comment in this file: every field counts"
list_case hash 1 '# sky 1 2\n' "warning: line 1: '#' starts no comment in this file: every field counts"
list_case trailing_comment 1 'sky 1 2 ; the sky\nrain 3 4\n' \
    "line 1, column 11: 'the' where a number is expected" \
    "warning: line 1: ';' starts no comment in this file: every field counts ('; the sky')"
list_case section 1 '[backgrounds]\nsky 1 2\n' "warning: line 1: '[backgrounds]' heads no section in this file" \
    "line 2, column 1: 'sky' where a number is expected"
list_case section_read 1 'sky 1 2\n[more] 3 4\n' 'line 2: [more] 3 4' "warning: line 2: '[more]' heads no section" \
    '2 backgrounds would be loaded, but not as the file means'
list_case key 1 'count = 2\nsky 1 2\n' "warning: line 1: 'count = 2' sets no key in this file" \
    "line 1, column 7: '=' where a number is expected"
list_case key_glued 1 'count=2\nsky 1 2\n' "warning: line 1: 'count=2' sets no key in this file"

# a byte-order mark glued to the first name, also when it stops the first entry
list_case bom 1 '\357\273\277sky 1 2\n' 'line 1: \xEF\xBB\xBFsky 1 2' \
    "warning: line 1: the file begins with a UTF-8 byte-order mark (EF BB BF), which the module takes as the first bytes of the first name ('\xEF\xBB\xBFsky')" \
    '1 background would be loaded, but not as the file means'
list_case bom_comment 1 '\357\273\277; list\nsky 1 2\n' 'byte-order mark' \
    "warning: line 1: ';' starts no comment in this file: every field counts ('; list')"
list_case utf16 1 '\377\376s\000k\000y\000 \0001\000' 'the file is UTF-16 text (it begins with FF FE)'

# a Ctrl-Z ends the text the module reads
list_case ctrlz_rest 1 'sky 1 2\r\n\032rain 3 4\r\n' \
    'line 2, column 1: a Ctrl-Z byte (0x1A) ends the file for the module here: the rest of the file is ignored (line 2)' \
    '1 background would be loaded; the rest of the file is ignored' '!rain'
list_case ctrlz_name 1 'sky 1 2\nrain\032 3 4\n' \
    "line 2, column 5: a Ctrl-Z byte (0x1A) cuts the entry 'rain' where the first number is expected" \
    'the entry and the rest of the file (line 2) are ignored'
list_case ctrlz_number 1 'sky 1 2\nrain 3 4\0325\n' \
    "line 2, column 9: a Ctrl-Z byte (0x1A) cuts the entry 'rain': its second number reads as 4"

# the default path, in the current folder, as the module opens it
mkdir -p "$work/host/client_config"
printf 'sky 1 2\n' >"$work/host/client_config/permovie.ini"
printf 'sky 3 4\n' >"$work/host/-x.ini"
status=0
(cd "$work/host" && "$wine_run" "$exe" list) >"$work/default.out" 2>"$work/default.err" || status=$?
[ "$status" = 0 ] || fail "default: exit status $status, expected 0"
expect_text default 'client_config\permovie.ini'
expect_text default 'line 1: sky 1 2'

# the command line: -- ends the options, options after the file, usage errors
status=0
(cd "$work/host" && "$wine_run" "$exe" list -- -x.ini) >"$work/dashdash.out" 2>"$work/dashdash.err" || status=$?
[ "$status" = 0 ] || fail "dashdash: exit status $status, expected 0"
expect_text dashdash 'line 1: sky 3 4'
for args in '|an empty argument names no file' 'a b|list takes one file at most' '--xml|unknown option of list: --xml'; do
    run usage list ${args%%|*}
    [ -n "${args%%|*}" ] || run usage list ""
    [ "$status" = 2 ] || fail "usage '${args%%|*}': exit status $status, expected 2"
    expect_text usage "${args#*|}"
done
# a name the ANSI code page (1252 under C.UTF-8) cannot write is still read
printf 'sky 1 2\n' >"$work/배경.ini"
status=0
LC_ALL=C.UTF-8 "$wine_run" "$exe" list "$(winpath "$work/배경.ini")" >"$work/korean.out" 2>"$work/korean.err" || status=$?
[ "$status" = 0 ] || fail "korean: exit status $status, expected 0"
expect_text korean '배경.ini'
expect_text korean 'line 1: sky 1 2'
expect_text korean "note: '배경' in the file's name cannot be written in this system's ANSI code page, 1252"
run missing list "$(winpath "$work/none.ini")"
[ "$status" = 1 ] || fail "missing: exit status $status, expected 1"
expect_text missing 'the file does not exist: a background set loads no backgrounds from it'
run folder list "$(winpath "$work/host")"
[ "$status" = 1 ] || fail "folder: exit status $status, expected 1"
expect_text folder 'this is a folder, not a file'

# --json, before or after the file: the same facts as the text
printf 'caf\351"x 1 2\n' >"$work/quote.ini"
for file in whole shifted bom ctrlz_rest quote; do
    run "$file.json" list "$(winpath "$work/$file.ini")" --json
    echo "$status" >"$work/$file.json.status"
done
run none.json list --json "$(winpath "$work/none.ini")"
echo "$status" >"$work/none.json.status"
python3 - "$work" <<'PY' || fail "json: see above"
import json, sys
work = sys.argv[1]
bad = 0
def load(name):
    text = open(f"{work}/{name}.json.out", encoding="utf-8").read()
    lines = text.splitlines()
    assert len(lines) == 1, f"{name}: {len(lines)} lines of JSON"
    return json.loads(lines[0]), int(open(f"{work}/{name}.json.status").read())
def check(name, **want):
    global bad
    got, status = load(name)
    for key in ("file", "entries", "stop", "warnings", "ignored"):
        if key not in got: print(f"FAIL: json {name}: no '{key}'"); bad += 1
    for key, value in want.items():
        part = got
        for k in key.split("__"): part = part[k] if not isinstance(part, list) else part[int(k)]
        if part != value: print(f"FAIL: json {name}: {key} is {part!r}, expected {value!r}"); bad += 1
    if status != (0 if got["as_meant"] else 1): print(f"FAIL: json {name}: exit {status} with as_meant {got['as_meant']}"); bad += 1
check("whole", entries=[{"line": 1, "name": "sky", "value1": 10, "value2": 20},
                        {"line": 2, "name": "clouds", "value1": -5, "value2": 7},
                        {"line": 4, "name": "rain", "value1": 0, "value2": 0}],
      stop__reason="end-of-file", warnings=[], ignored=False, as_meant=True)
check("shifted", stop__reason="not-a-number", stop__line=2, stop__column=1, ignored=True,
      entries=[{"line": 1, "name": "sky", "value1": 10, "value2": 20}])
got, _ = load("shifted")
if not any("4 fields" in w for w in got["warnings"]): print("FAIL: json shifted: no warning of 4 fields"); bad += 1
check("bom", entries__0__name="\ufeffsky", ignored=False, as_meant=False)
check("ctrlz_rest", stop__reason="ctrl-z", stop__line=2, stop__column=1, ignored=True)
check("quote", entries__0__name='caf\u00e9"x', ignored=False)
check("none", stop__reason="cannot-open", stop__line=None, stop__column=None, entries=[], ignored=True)
sys.exit(1 if bad else 0)
PY

[ "$failures" = 0 ] && echo "moviehost list: all checks passed"
exit "$failures"
