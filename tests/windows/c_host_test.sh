#!/bin/sh
# Builds the C sample host as a host's developer does, against the installed
# MovieModule package with the C compiler alone (strict C90, the package's
# header included as the host's own), checks that it needs no C++ runtime, and
# runs it under Wine while ScreenProbe reads its window off the screen. The
# same host with windows.h included after MovieC.h, and with NO_STRICT in
# either order, is built the same way (not run: the order changes no call).
#   c_host_test.sh SOURCE_DIR BUILD_DIR WORK_DIR MOVIE PROBE OBJDUMP
set -eu
if [ -z "${DISPLAY:-}" ]; then
    # the host and the probe look at one screen
    # (the X server chooses its own display number: xvfb-run -a races
    # another test's start for one)
    exec "$(dirname "$0")/../../cmake/wine-run" --x-server sh "$0" "$@"
fi
src="$1"; build="$2"; work="$3"; movie="$4"; probe="$5"; objdump="$6"
fail() { printf 'FAIL: %s\n' "$*"; exit 1; }
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
. "$src/tests/windows/wine_exit.sh"

rm -rf "$work"; mkdir -p "$work"
cmake --install "$build" --prefix "$work/install" >/dev/null
cmake -S "$src/samples/c-host" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/install/lib/cmake/MovieModule/mingw-i686.cmake" -DCMAKE_PREFIX_PATH="$work/install" \
    -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic-errors -Werror" >/dev/null
cmake --build "$work/build" >/dev/null || { cmake --build "$work/build"; fail "the C host does not build"; }

for variant in windows-after no-strict no-strict-windows-after; do
    cp -r "$src/samples/c-host" "$work/$variant-src"
    main="$work/$variant-src/main.c"
    case "$variant" in
        *windows-after)
            sed -i -e '/^#include <windows.h>$/d' -e 's|^#include <MovieC.h>$|&\n#include <windows.h>|' "$main"
            want="MovieC.h windows.h" ;;
        *) want="windows.h MovieC.h" ;;
    esac
    case "$variant" in no-strict*) sed -i '1i #define NO_STRICT' "$main" ;; esac
    order="$(sed -n 's/^#include <\(windows\.h\|MovieC\.h\)>$/\1/p' "$main" | tr '\n' ' ')"
    [ "$order" = "$want " ] || fail "the $variant host includes $order, not $want"
    cmake -S "$work/$variant-src" -B "$work/$variant" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$work/install/lib/cmake/MovieModule/mingw-i686.cmake" -DCMAKE_PREFIX_PATH="$work/install" \
        -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic-errors -Werror" >/dev/null
    cmake --build "$work/$variant" >/dev/null || { cmake --build "$work/$variant"; fail "the C host does not build ($variant)"; }
done
echo "chost: built also with windows.h after MovieC.h and with NO_STRICT"

imports="$("$objdump" -p "$work/build/chost.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')"
echo "chost.exe imports:" $imports
echo "$imports" | grep -Eq '^(libstdc\+\+|libgcc_s)' && fail "the C host needs a C++ runtime"
echo "$imports" | grep -qx 'moviec.dll' || fail "the C host does not import MovieC.dll"
echo "$imports" | grep -qx 'movie.dll' && fail "the C host imports Movie.dll itself"

mkdir -p "$work/run/client_config"
printf 'sky 1 2\nclouds 3 4\n' >"$work/run/client_config/permovie.ini"
cd "$work/run"
export MOVIE_WINEPREFIX="${MOVIE_WINEPREFIX:-$build/wineprefix}"
"$src/cmake/wine-run" "$probe" chost 30000 "$(winpath "$work/screen.png")" >"$work/probe.txt" 2>"$work/probe-err.txt" &
probe_pid=$!
# Wine takes seconds to start a program: the movie plays once the probe looks
tries=0
until grep -q "^probe: waiting" "$work/probe.txt"; do
    kill -0 "$probe_pid" 2>/dev/null || { cat "$work/probe.txt"; fail "the probe ended before it looked"; }
    tries=$((tries + 1)); [ "$tries" -lt 600 ] || fail "the probe did not start within 60 s"
    sleep 0.1
done
host=0
"$src/cmake/wine-run" "$work/build/chost.exe" "$(winpath "$movie")" 20 >"$work/out.txt" 2>"$work/err.txt" || host=$?
seen=0
wait "$probe_pid" || seen=$?
cat "$work/out.txt" "$work/probe.txt"
[ "$host" = 0 ] || wine_exit_killed "$host" "grep -q '^backgrounds: 20 frames' '$work/out.txt'" chost ||
    fail "chost exited with $host"
grep -q "movie: .* ended after" "$work/out.txt" || fail "the movie did not end"
grep -q "backgrounds: 20 frames" "$work/out.txt" || fail "no background frames"
[ "$seen" = 0 ] ||
    wine_exit_killed "$seen" "grep -q '^probe: client area' '$work/probe.txt' && ! grep -q '^FAIL' '$work/probe.txt'" ScreenProbe ||
    fail "the screen did not show the movie in the 800x600 rectangle"
echo "chost: played through MovieC.dll, seen on the screen"
