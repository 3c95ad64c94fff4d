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
# glued at the very end of the file, with nothing behind
list_case glued_at_end 1 'sky 1 2abc' \
    "warning: line 1: '2abc' reads as 2, and 'abc' is read as the next entry's name" \
    "line 1, column 11: the file ends where the first number is expected: the last entry ('abc') is incomplete"
list_case sign_at_end 1 'sky 1-2' "warning: line 1: '1-2' reads as two numbers, 1 and -2" 'line 1: sky 1 -2'
list_case number_at_end 0 'sky 1 2' 'line 1: sky 1 2' '!warning' '!incomplete'

# a huge field is quoted by its beginning and its length, not whole
python3 -c "import sys; sys.stdout.write('sky ' + 'x' * 50000000 + ' 2\n')" >"$work/huge_field.ini"
run huge_field list "$(winpath "$work/huge_field.ini")"
[ "$status" = 1 ] || fail "huge_field: exit status $status, expected 1"
expect_text huge_field "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (50000000 bytes) where a number is expected"
[ "$(wc -c <"$work/huge_field.out")" -lt 2000 ] || fail "huge_field: $(wc -c <"$work/huge_field.out") bytes printed"
head -c 1048576 /dev/zero >"$work/zeros.ini"
run zeros list "$(winpath "$work/zeros.ini")"
[ "$status" = 1 ] || fail "zeros: exit status $status, expected 1"
expect_text zeros "the last entry ('$(printf '%.0s\\x00' $(seq 40))...' (1048576 bytes)) is incomplete"
[ "$(wc -c <"$work/zeros.out")" -lt 2000 ] || fail "zeros: $(wc -c <"$work/zeros.out") bytes printed"
# a million blank lines read whole, as the module reads them (the rules once
# took the square of the lines: this did not end in two minutes)
python3 -c "import sys; sys.stdout.write('\n' * 1000000)" >"$work/blank_lines.ini"
run blank_lines list "$(winpath "$work/blank_lines.ini")"
[ "$status" = 0 ] || fail "blank_lines: exit status $status, expected 0"
expect_text blank_lines 'note: the file holds no entry'
python3 -c "import sys; sys.stdout.write('\n' * 999999 + 'sky 1 2')" >"$work/blank_then_entry.ini"
run blank_then_entry list "$(winpath "$work/blank_then_entry.ini")"
[ "$status" = 0 ] || fail "blank_then_entry: exit status $status, expected 0"
expect_text blank_then_entry 'line 1000000: sky 1 2'
# as many entries as the reading holds in a 32-bit process are also written
# as JSON: a document of them all at once did not fit beside them
python3 -c "import sys; sys.stdout.write('sky 1 2\n' * 4000000)" >"$work/many.ini"
run many.json list --json "$(winpath "$work/many.ini")"
[ "$status" = 0 ] || fail "many json: exit status $status, expected 0"
tail -c 200 "$work/many.json.out" | grep -qF '{"line":4000000,"name":"sky","value1":1,"value2":2}],"stop":{"reason":"end-of-file"' ||
    fail "many json: not every entry written: $(tail -c 300 "$work/many.json.out")"
rm -f "$work/many.json.out"
# more entries than a 32-bit process holds: said so, not a crash
python3 -c "import sys; sys.stdout.write('a 1 2 ' * 8700000)" >"$work/too_many.ini"
for how in text json; do
    run "too_many_$how" list "$(winpath "$work/too_many.ini")" $([ $how = json ] && echo --json)
    [ "$status" = 1 ] || fail "too_many $how: exit status $status, expected 1"
done
expect_text too_many_text "the file is too large to load: reading it ran out of memory, as a background set reading it in the game's 32-bit process would (49 MB)"
expect_text too_many_text "no backgrounds would be loaded"
expect_text too_many_json '"reason":"too-large"'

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
for args in '|an empty argument is neither an option nor a file' 'a b|list takes one file at most' '--xml|unknown option of list: --xml'; do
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
# what is not a regular file is refused: a FIFO with nobody writing into it
# read as an empty file, a device of zeros as an endless one. The timeout only
# turns a reading that would wait forever into a failure.
mkfifo "$work/fifo.ini"
for target in "fifo|$work/fifo.ini|this is a pipe (a FIFO), not a regular file: list reads regular files only" \
              "zero|/dev/zero|this is a device, not a regular file" "null|/dev/null|this is a device"; do
    name="${target%%|*}"; rest="${target#*|}"; path="${rest%%|*}"
    for how in text json; do
        status=0
        timeout 120 "$wine_run" "$exe" list "$(winpath "$path")" $([ $how = json ] && echo --json) \
            >"$work/$name.$how.out" 2>"$work/$name.$how.err" || status=$?
        [ "$status" = 1 ] || fail "$name $how: exit status $status, expected 1"
    done
    expect_text "$name.text" "${rest#*|}"
    expect_text "$name.text" 'nothing was read'
    expect_text "$name.json" '"reason":"not-a-file"'
    expect_text "$name.json" '"line":null'
done

# --json, before or after the file: the same facts as the text
printf 'caf\351"x 1 2\n' >"$work/quote.ini"
# names of every kind of byte sequence, one an entry: well-formed UTF-8 up to
# U+10FFFF, control characters (C0, DEL, C1), and what is not UTF-8 at all
python3 - "$work/utf8.ini" <<'PY'
import sys
names = [b"caf\xc3\xa9", b"\xf0\x9f\x98\x80", b"\xf4\x8f\xbf\xbf", b"a\x01\x1fb\x7f", b"n\xc2\x85\xc2\x9f\xc2\xa0",
         b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xc0\xaf", b"\xc1\xbf", b"\xe0\x80\xaf", b"\xf0\x80\x80\xaf",
         b"\x80x", b"\xe2\x82", b"\xf5\xff"]
open(sys.argv[1], "wb").write(b"".join(n + b" 1 2\n" for n in names))
PY
for file in whole shifted bom ctrlz_rest quote utf8; do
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
    text = open(f"{work}/{name}.json.out", "rb").read().decode("utf-8")  # strict: no surrogates, nothing above U+10FFFF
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
# valid UTF-8 whatever the names hold: well-formed sequences as they are, the
# control characters escaped, every other byte as the character of its number
got, _ = load("utf8")
want = ["caf\u00e9", "\U0001f600", "\U0010ffff", "a\x01\x1fb\x7f", "n\x85\x9f\xa0",
        "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf",
        "\x80x", "\xe2\x82", "\xf5\xff"]
names = [e["name"] for e in got["entries"]]
if names != want: print(f"FAIL: json utf8: names {names!r}, expected {want!r}"); bad += 1
raw = open(f"{work}/utf8.json.out", "rb").read()
for c in list(range(0x20)) + [0x7f]:
    if bytes([c]) in raw.rstrip(b"\n"): print(f"FAIL: json utf8: control character {c:#04x} unescaped"); bad += 1
for c1 in range(0x80, 0xa0):
    if bytes([0xc2, c1]) in raw: print(f"FAIL: json utf8: C1 control U+{c1:04X} unescaped"); bad += 1
check("none", stop__reason="cannot-open", stop__line=None, stop__column=None, entries=[], ignored=True)
sys.exit(1 if bad else 0)
PY

[ "$failures" = 0 ] && echo "moviehost list: all checks passed"
exit "$failures"
