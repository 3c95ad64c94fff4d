#!/bin/sh
# tools/moviehost.sh and tools/setup.sh, the way a person on Linux meets them:
# first use, later runs, a build that fails, how arguments reach the program.
# The wrapper runs in a scratch tree whose "moviehost.exe" is a small native
# program that prints the arguments it was given, and whose "Wine" runs it
# directly, so that what the wrapper does is seen exactly and quickly. Which
# arguments are paths the wrapper asks the program: the stand-in answers with
# what the real program answered the real wrapper, under Wine, at the start.
# Runs at the end go through the real program under Wine too.
#   moviehost_wrapper_test.sh SOURCE_DIR WORK_DIR
set -u
src="$1"; work="$2"

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

rm -rf "$work"; mkdir -p "$work"

# the real wrapper asks the real program for its table once a build
real_exe="$src/build/windows/bin/moviehost.exe"
real_table="$src/build/windows/bin/moviehost-arguments.txt"
if [ ! -f "$real_exe" ]; then
    echo "FAIL: $real_exe is not built: the wrapper's table of arguments is the program's"
    exit 1
fi
rm -f "$real_table"
status=0
MOVIEHOST_NO_BUILD=1 "$src/tools/moviehost.sh" --version >"$work/table.out" 2>"$work/table.err" || status=$?
[ "$status" = 0 ] || fail "table: exit status $status: $(cat "$work/table.err")"
grep -q '^moviehost [0-9]' "$work/table.out" || fail "table: the program did not run: $(cat "$work/table.out")"
[ -s "$real_table" ] || fail "table: the wrapper kept no table of the program's arguments"
for line in 'report --out path' 'check --game-dir base' 'check operands path' 'list --json switch'; do
    grep -qxF "$line" "$real_table" || fail "table: no '$line' in what the program said: $(cat "$real_table")"
done
cp "$real_table" "$work/table.txt"
tree="$work/tree"
mkdir -p "$tree/tools" "$tree/cmake" "$work/cwd"
cp "$src/tools/moviehost.sh" "$src/tools/setup.sh" "$tree/tools/"
cat >"$tree/cmake/wine-run" <<'SH'
#!/bin/sh
# stands in for Wine: runs the program, and makes the prefix as Wine would;
# says the size of the Xvfb it would start
[ "$1" != --prefix-only ] || { mkdir -p "$MOVIE_WINEPREFIX" && touch "$MOVIE_WINEPREFIX/.movie-ready"; exit 0; }
prog="$1"; shift
mkdir -p "$MOVIE_WINEPREFIX" && touch "$MOVIE_WINEPREFIX/.movie-ready"
echo "xvfb:${MOVIE_XVFB_SIZE:-}"
exec "$prog" "$@"
SH
chmod +x "$tree/cmake/wine-run"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(FakeMoviehost CXX)
add_executable(moviehost fake.cpp)
set_target_properties(moviehost PROPERTIES SUFFIX .exe RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
CMAKE
cat >"$tree/CMakePresets.json" <<'JSON'
{ "version": 6,
  "configurePresets": [ { "name": "windows", "generator": "Ninja", "binaryDir": "${sourceDir}/build/windows" } ] }
JSON
cat >"$tree/fake.cpp" <<'CPP'
#include <cstdio>
#include <cstdlib>
#include <cstring>
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--argument-table") == 0) {
        // the real program's table, as Windows ends its lines, after a line of Wine's
        if (FILE* asked = std::fopen(std::getenv("FAKE_ASKED"), "a")) {
            std::fputs("asked\n", asked);
            std::fclose(asked);
        }
        FILE* table = std::fopen(std::getenv("FAKE_TABLE"), "r");
        if (!table) return 1;
        std::puts("0024:fixme:ntdll:NtQuerySystemInformation info_class SYSTEM_PERFORMANCE_INFORMATION\r");
        char line[512];
        while (std::fgets(line, sizeof line, table)) {
            line[std::strcspn(line, "\n")] = 0;
            std::printf("%s\r\n", line);
        }
        std::fclose(table);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) std::puts("usage: fake moviehost");
    for (int i = 1; i < argc; ++i) std::printf("arg:%s\n", argv[i]);
    std::fputs("ALSA lib pcm.c: no sound card\nfake: a complaint of its own\n", stderr);
    const char* last = argv[argc - 1];
    const size_t length = std::strlen(last);
    return length >= 5 && std::strcmp(last + length - 5, "exit1") == 0 ? 1 : 0;
}
CPP
export MOVIE_WINEPREFIX="$work/prefix"
export FAKE_TABLE="$work/table.txt" FAKE_ASKED="$work/asked.log"
asked() { [ -f "$FAKE_ASKED" ] && wc -l <"$FAKE_ASKED" | tr -d ' ' || echo 0; }
unset MOVIEHOST_NO_BUILD MOVIEHOST_PLATFORM_LOG

# wrap NAME ARGS...: the wrapper run from $work/cwd; stdout, stderr, status
wrap() {
    name="$1"; shift
    status=0
    (cd "$work/cwd" && "$tree/tools/moviehost.sh" "$@") >"$work/$name.out" 2>"$work/$name.err" || status=$?
}
has() {  # has NAME out|err TEXT
    grep -qF -- "$3" "$work/$1.$2" || { fail "$1: no '$3' on std$2"; cat "$work/$1.out" "$work/$1.err"; }
}

# first use: it says what it does; later runs say nothing of their own
wrap first list a.ini
[ "$status" = 0 ] || fail "first: exit status $status"
has first err "moviehost: building moviehost, once"
has first err "moviehost: making the Wine prefix"
# what takes the first run's time is said as it begins: the prefix's set-up,
# how long it took, then the platform's own check
has first err "s; now the platform's own check, before the first movie"
has first out "arg:Z:$(printf '%s' "$work/cwd/a.ini" | tr '/' '\\')"
[ "$(asked)" = 1 ] || fail "first: the program was asked for its table $(asked) times, expected once"
wrap later list a.ini
[ "$(asked)" = 1 ] || fail "later: the program was asked for its table again, with the same build"
[ "$status" = 0 ] || fail "later: exit status $status"
[ "$(cat "$work/later.err")" = "fake: a complaint of its own" ] || { fail "later: stderr is not only the program's own"; cat "$work/later.err"; }
touch "$tree/fake.cpp"
wrap rebuild list a.ini
has rebuild err "moviehost: building moviehost"
[ "$(asked)" = 2 ] || fail "rebuild: the program was not asked for its table again after a build"

# the program is built from here on, as MOVIEHOST_NO_BUILD says
export MOVIEHOST_NO_BUILD=1

# how each argument reaches the program: one case a line,
# arguments -> the program's arguments, '|' between them
W="Z:$(printf '%s' "$work/cwd" | tr '/' '\\')"
while IFS='>' read -r args want; do
    [ -n "$args" ] || continue
    eval "set -- $args"
    wrap conv "$@"
    got="$(sed -n 's/^arg://p' "$work/conv.out" | paste -sd '|')"
    [ "$got" = "$want" ] || fail "arguments $args: got '$got', expected '$want'"
done <<EOF2
intro.mp4                                      >$W\\intro.mp4
/movies/intro.mp4                              >Z:\\movies\\intro.mp4
'my movie.avi'                                 >$W\\my movie.avi
--timeout 5 a.mp4 --screenshot a.png           >--timeout|5|$W\\a.mp4|--screenshot|$W\\a.png
check a.avi --screenshot shots --report /tmp/r >check|$W\\a.avi|--screenshot|$W\\shots|--report|Z:\\tmp\\r
check --json --quick a.avi                     >check|--json|--quick|$W\\a.avi
check --game-dir /games/g movies/intro.avi     >check|--game-dir|Z:\\games\\g|movies\\intro.avi
check movies/intro.avi --game-dir g            >check|movies\\intro.avi|--game-dir|$W\\g
check --game-dir g -- -odd.avi --json          >check|--game-dir|$W\\g|--|-odd.avi|--json
list -- -x.ini                                 >list|--|$W\\-x.ini
check -- check list                            >check|--|$W\\check|$W\\list
list --json                                    >list|--json
check --jobs 4 a.avi                           >check|--jobs|4|$W\\a.avi
check -- --jobs 4                              >check|--|$W\\--jobs|$W\\4
play - x                                       >play|$W\\-|$W\\x
--screenshot=a.png a.mp4                       >--screenshot=$W\\a.png|$W\\a.mp4
play --screenshot= a.mp4                       >play|--screenshot=|$W\\a.mp4
check --junit j.xml --csv=/tmp/c.csv a.avi     >check|--junit|$W\\j.xml|--csv=Z:\\tmp\\c.csv|$W\\a.avi
check --report=r=1 --timeout=5 --jobs=2 a.avi  >check|--report=$W\\r=1|--timeout=5|--jobs=2|$W\\a.avi
check --game-dir=/games/g movies/intro.avi     >check|--game-dir=Z:\\games\\g|movies\\intro.avi
check --screenshot --json a.avi                >check|--screenshot|$W\\--json|$W\\a.avi
check --bogus x --json=1 a.avi                 >check|--bogus|$W\\x|--json=1|$W\\a.avi
report --out r a.jsonl                         >report|--out|$W\\r|$W\\a.jsonl
report --out=/tmp/r --junit j.xml --csv c.csv a.jsonl >report|--out=Z:\\tmp\\r|--junit|$W\\j.xml|--csv|$W\\c.csv|$W\\a.jsonl
report a.jsonl --out r -- --out                >report|$W\\a.jsonl|--out|$W\\r|--|$W\\--out
report --screenshot s a.jsonl                  >report|--screenshot|$W\\s|$W\\a.jsonl
list --out r                                   >list|--out|$W\\r
list --game-dir g a.ini                        >list|--game-dir|$W\\g|$W\\a.ini
--help --game-dir                              >--help|--game-dir
EOF2

# every option of every command as the program's table names it, in both
# forms: a path's value becomes a Windows path, any other stays as it is;
# a file after it is a path unless the option makes the files relative
while read -r command option kind; do
    [ "$option" != operands ] || continue
    case "$kind" in
        path) value=v; want="$W\\v"; file="$W\\f" ;;
        base) value=v; want="$W\\v"; file=f ;;
        text) value=5; want=5; file="$W\\f" ;;
        switch) value=""; file="$W\\f" ;;
    esac
    case "$option" in --help|-h|--version) continue ;; esac
    if [ -n "$value" ]; then
        wrap every "$command" "$option" "$value" f
        expected="$command|$option|$want|$file"
        got="$(sed -n 's/^arg://p' "$work/every.out" | paste -sd '|')"
        [ "$got" = "$expected" ] || fail "$command $option $value f: got '$got', expected '$expected'"
        wrap every "$command" "$option=$value" f
        expected="$command|$option=$want|$file"
    else
        wrap every "$command" "$option" f
        expected="$command|$option|$file"
    fi
    got="$(sed -n 's/^arg://p' "$work/every.out" | paste -sd '|')"
    [ "$got" = "$expected" ] || fail "$command $option${value:+=$value} f: got '$got', expected '$expected'"
done <"$work/table.txt"

# the Xvfb it starts holds the windows of --jobs N side by side, columns and
# rows as near square as they go; a display of the user's own is used as it
# is: the DISPLAY, then the arguments, then the size ("" for wine-run's own)
while IFS='>' read -r display args want; do
    eval "set -- $args"
    if [ -n "$display" ]; then
        DISPLAY="$display" wrap xvfb "$@"
    else
        (unset DISPLAY; wrap xvfb "$@")
    fi
    got="$(sed -n 's/^xvfb://p' "$work/xvfb.out")"
    [ "$got" = "$want" ] || fail "Xvfb for '$args' (DISPLAY '$display'): got '$got', expected '$want'"
done <<EOF2
>check --jobs 4 a.avi                        >2120x1640
>check --jobs 2 a.avi                        >2120x1024
>check --jobs 8 a.avi                        >3180x2460
>check --jobs 64 a.avi                       >8480x6560
>check --jobs 04 a.avi                       >2120x1640
>check --jobs 1 a.avi                        >
>check a.avi                                 >
>check --jobs abc a.avi                      >
>check --jobs 65 a.avi                       >
>check --jobs 00000004 a.avi                 >
>check -- --jobs 4                           >
>check --jobs=4 a.avi                        >2120x1640
>check --screenshot --jobs 4 a.avi           >
:7>check --jobs 4 a.avi                      >
EOF2

# the program's exit status comes through
wrap status check exit1
[ "$status" = 1 ] || fail "status: exit status $status, expected the program's 1"

# usage errors before anything runs
for args in '""' 'list ""' 'check --screenshot "" a.avi' 'check a.avi -- ""'; do
    eval "set -- $args"
    wrap empty "$@"
    [ "$status" = 2 ] || fail "empty argument in $args: exit status $status, expected 2"
    has empty err "an empty argument names no file or option"
    [ ! -s "$work/empty.out" ] || fail "empty argument in $args: the program ran"
done

# --help: the program's usage, then what the wrapper reads
wrap help --help
[ "$status" = 0 ] || fail "help: exit status $status"
has help out "usage: fake moviehost"
for variable in MOVIEHOST_NO_BUILD MOVIEHOST_PLATFORM_LOG MOVIE_WINEPREFIX DISPLAY WINEDEBUG WINEDLLOVERRIDES; do
    has help out "$variable"
done
# and which options take a path, as the program's table says
for option in $(awk '$3 == "path" && $2 != "operands" { print $2 }' "$work/table.txt"); do
    grep -q -- " $option\( \|$\)" "$work/help.out" || fail "help: $option not named as a path"
done

# a program that does not say which arguments are paths: none is guessed
rm -f "$tree/build/windows/bin/moviehost-arguments.txt"
FAKE_TABLE="$work/none.txt"
wrap notable list a.ini
FAKE_TABLE="$work/table.txt"
[ "$status" = 3 ] || fail "notable: exit status $status, expected 3"
has notable err "did not say which of its arguments are paths"
grep -q '^arg:' "$work/notable.out" && fail "notable: the program ran without its table"

# a build that fails: the compiler's errors, a non-zero status, and the old
# program is not run
printf 'int main( { return undeclared_name; }\n' >"$tree/fake.cpp"
unset MOVIEHOST_NO_BUILD
wrap broken list a.ini
[ "$status" = 3 ] || fail "broken: exit status $status, expected 3"
has broken err "fake.cpp"
has broken err "error"
has broken err "moviehost: the build of moviehost failed: the compiler's messages are above"
[ ! -s "$work/broken.out" ] || fail "broken: the program ran after a failed build"

# setup on a machine that lacks Wine: what it says, with apt-get's progress
# summed up, and apt-get's own words when it fails (dpkg and apt-get here are
# stand-ins that install nothing)
fake="$work/fakebin"; mkdir -p "$fake"
cat >"$fake/dpkg-query" <<'SH'
#!/bin/sh
for last; do :; done
case " $FAKE_MISSING " in *" $last "*) exit 1 ;; esac
case "$*" in *Depends*) echo "clang-19 (>= 19~), libc6 (>= 2.34)" ;; *) echo "install ok installed" ;; esac
SH
cat >"$fake/apt-cache" <<'SH'
#!/bin/sh
printf 'clang\n  Depends: clang-21\n  Breaks: <clang-3.5>\n'
SH
printf '#!/bin/sh\necho i386\n' >"$fake/dpkg"
cat >"$fake/apt-get" <<'SH'
#!/bin/sh
case " $* " in *" update "*) echo "Reading package lists..."; exit 0 ;; esac
if [ -n "${FAKE_APT_FAIL:-}" ]; then echo "E: Unable to locate package wine32:i386"; exit 100; fi
echo "0 upgraded, 40 newly installed, 0 to remove and 0 not upgraded."
echo "Need to get 95.3 MB of archives."
i=0; while [ $i -lt 40 ]; do i=$((i + 1)); echo "Get:$i http://deb/ bookworm/main i386 p$i 1.0 [9 kB]"; done
i=0; while [ $i -lt 40 ]; do
    i=$((i + 1)); echo "Setting up p$i (1.0) ..."
    # the first tenth's line must be on the screen while apt-get still runs
    # (an awk that holds piped input back shows it only at the end)
    if [ $i = 4 ] && [ -n "${FAKE_PROGRESS:-}" ]; then
        waited=0
        until grep -qF "setup: 4 of 40 packages set up" "$FAKE_PROGRESS"; do
            waited=$((waited + 1))
            [ $waited -lt 600 ] || { echo "not within 60 s" >"$FAKE_PROGRESS.seen"; break; }
            sleep 0.1
        done
        [ -f "$FAKE_PROGRESS.seen" ] || echo "while apt-get ran" >"$FAKE_PROGRESS.seen"
    fi
done
SH
chmod +x "$fake"/*
status=0
PATH="$fake:$PATH" FAKE_MISSING="wine32:i386 ffmpeg" FAKE_PROGRESS="$work/setup.out" sh "$tree/tools/setup.sh" --quiet \
    >"$work/setup.out" 2>"$work/setup.err" || status=$?
[ "$status" = 0 ] || fail "setup: exit status $status"
[ "$(cat "$work/setup.out.seen" 2>/dev/null)" = "while apt-get ran" ] ||
    fail "setup: the progress line of the first tenth came $(cat "$work/setup.out.seen" 2>/dev/null || echo never), not while apt-get ran"
has setup out "setup: installing Wine and its i386 packages, once: 600 to 850 MB on a bare machine, a few minutes"
has setup out "setup: installing ffmpeg wine32:i386"
has setup out "setup: downloading 40 packages, 95.3 MB"
has setup out "setup: 20 of 40 packages set up"
[ "$(grep -c 'packages set up' "$work/setup.out")" = 10 ] || fail "setup: progress not a line at each tenth"
grep -q '^Get:' "$work/setup.out" && fail "setup: apt-get's lines not summed up"
status=0
PATH="$fake:$PATH" FAKE_MISSING="wine32:i386" FAKE_APT_FAIL=1 sh "$tree/tools/setup.sh" --quiet \
    >"$work/setup_fails.out" 2>"$work/setup_fails.err" || status=$?
[ "$status" != 0 ] || fail "setup fails: exit status 0"
has setup_fails err "E: Unable to locate package wine32:i386"
has setup_fails err "setup: apt-get install failed (exit status 100)"
# clang's sanitizer runtime: the package for the major version of the clang
# installed, or, on a machine without clang, of the one apt offers
status=0
PATH="$fake:$PATH" FAKE_MISSING="libclang-rt-19-dev" sh "$tree/tools/setup.sh" --quiet >"$work/setup_rt.out" 2>&1 ||
    status=$?
[ "$status" = 0 ] || fail "setup of the sanitizer runtime: exit status $status"
has setup_rt out "setup: installing libclang-rt-19-dev"
status=0
PATH="$fake:$PATH" FAKE_MISSING="clang libclang-rt-19-dev libclang-rt-21-dev" sh "$tree/tools/setup.sh" --quiet \
    >"$work/setup_no_clang.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "setup without clang: exit status $status"
has setup_no_clang out "setup: installing clang libclang-rt-21-dev"
status=0
PATH="$fake:$PATH" FAKE_MISSING="" sh "$tree/tools/setup.sh" --quiet >"$work/setup_done.out" 2>&1 || status=$?
[ "$status" = 0 ] && [ ! -s "$work/setup_done.out" ] || fail "setup with everything installed: not quiet"

# the real program under Wine, through the real wrapper: a relative file with
# a blank in its name
if [ -f "$src/build/windows/bin/moviehost.exe" ]; then
    printf 'sky 1 2\n' >"$work/cwd/my list.ini"
    status=0
    (cd "$work/cwd" && MOVIEHOST_NO_BUILD=1 "$src/tools/moviehost.sh" list "my list.ini") \
        >"$work/real.out" 2>"$work/real.err" || status=$?
    [ "$status" = 0 ] || fail "real: exit status $status"
    has real out "$W\\my list.ini"
    has real out "line 1: sky 1 2"
    # the Xvfb it starts holds two windows side by side, as the program sees
    # it: in a prefix of its own, whose desktop no other test's program sized
    status=0
    (unset DISPLAY; cd "$work/cwd" && MOVIEHOST_NO_BUILD=1 MOVIE_WINEPREFIX="$work/real-prefix" \
        "$src/tools/moviehost.sh" check --quick --jobs 2 "$src/build/windows/media/quarters.mp4" \
        "$src/build/windows/media/check-fade.mp4") >"$work/real2.out" 2>"$work/real2.err" || status=$?
    has real2 out "2 files: "
    grep -q "side by side\|the screen shows" "$work/real2.err" && fail "real2: $(cat "$work/real2.err")"
    # report --out, as the guide tells Linux users to merge shards: the
    # folder reaches the program as a Windows path
    printf 'not a line of check --json\n' >"$work/cwd/shard.jsonl"
    status=0
    (cd "$work/cwd" && MOVIEHOST_NO_BUILD=1 "$src/tools/moviehost.sh" report --out "merged report" shard.jsonl) \
        >"$work/real3.out" 2>"$work/real3.err" || status=$?
    [ "$status" = 1 ] || fail "real3: exit status $status, expected 1 (a line not read): $(cat "$work/real3.err")"
    has real3 out "report: $W\\merged report\\index.html"
    [ -f "$work/cwd/merged report/index.html" ] || fail "real3: no index.html in the folder given to --out"
fi

[ "$failures" = 0 ] && echo "moviehost wrapper: all checks passed"
exit "$failures"
