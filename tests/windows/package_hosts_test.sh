#!/bin/sh
# Every sample host built from the ZIP package alone, as a host's developer
# with nothing but the package does: unpacked into an empty folder outside the
# source tree, configured with one of the package's toolchain files and its
# CMake package, built, checked for any path into the source or build tree,
# and run under Wine from a folder holding the package's example list file.
# Each program finds only the DLLs copied beside it.
#
#   host        GCC (the package's mingw-i686.cmake)
#   host-clang  clang++ with the MinGW ABI (the package's clang-mingw-i686.cmake)
#   c-host      GCC's C compiler
#   msvc-c-host clang for the MSVC ABI and lld-link, against MovieC.lib under
#               the linker's default /SAFESEH
#   d3d9host    GCC, a Direct3D 9 host
#
# host, c-host and msvc-c-host are also built, not run, as a host written
# with windows.h after the package's headers would be (the order changes no
# call), and c-host and msvc-c-host with NO_STRICT.
#
# ScreenProbe reads each plain host's window off the screen (the movie's
# quarters in the 800x600 rectangle); D3DHostScreenCheck watches the Direct3D
# host and leaves its pictures in SHOTS_DIR.
# VersionInfoTest reads back the version resources of the package's own DLLs
# and programs, stripped as they are shipped.
#   package_hosts_test.sh SOURCE_DIR BUILD_DIR MOVIE SCREEN_CHECK.exe SHOTS_DIR PROBE.exe VERSION_INFO.exe VERSION OBJDUMP
set -eu
if [ -z "${DISPLAY:-}" ]; then
    # each host and the program that reads its window look at one screen
    # (the X server chooses its own display number: xvfb-run -a races
    # another test's start for one)
    exec "$(dirname "$0")/../../cmake/wine-run" --x-server sh "$0" "$@"
fi
src="$1"; build="$2"; movie="$3"; check="$4"; shots="$5"; probe="$6"; versioninfo="$7"; version="$8"; objdump="$9"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
. "$src/tests/windows/wine_exit.sh"
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >/dev/null
zip="$(ls "$work"/cpack/MovieModule-*-win32.zip)"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top="$work/unpacked/$(basename "$zip" .zip)"
cmakedir="$top/lib/cmake/MovieModule"

# build NAME SAMPLE TOOLCHAIN_FILE: samples/SAMPLE into $work/NAME
build() {
    if ! cmake -S "$top/samples/$2" -B "$work/$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$3" -DCMAKE_PREFIX_PATH="$top" \
        >"$work/$1.log" 2>&1 || ! cmake --build "$work/$1" >>"$work/$1.log" 2>&1; then
        cat "$work/$1.log"; fail "samples/$2 does not build ($1)"; return 1
    fi
    # with the slash: a tree at /tmp/cc would otherwise match the compiler's
    # own temporary files (/tmp/ccXXXXXX.o) that CMake's logs name
    if grep -rlF -e "$src/" -e "$build/" "$work/$1"; then
        fail "the build of samples/$2 ($1) refers to the source or build tree (files above)"; return 1
    fi
}

# variant NAME SAMPLE LAST TOOLCHAIN EDIT: samples/SAMPLE copied to
# samples/NAME of the package, its main source with <windows.h> moved after
# the include of LAST (EDIT "after") or NO_STRICT defined first ("no-strict"),
# then built like the samples.
variant() {
    rm -rf "$top/samples/$1"; cp -r "$top/samples/$2" "$top/samples/$1"
    main="$(ls "$top/samples/$1"/main.c*)"
    case "$5" in
        after) sed -i -e '/^#include <windows.h>$/d' -e "s|^#include <$3>\$|&\\n#include <windows.h>|" "$main" ;;
        no-strict) sed -i '1i #define NO_STRICT' "$main" ;;
    esac
    last="$(grep -n "^#include <$3>$" "$main" | cut -d: -f1)"; windows="$(grep -n '^#include <windows.h>$' "$main" | cut -d: -f1)"
    case "$5:$windows" in
        after:$((last + 1))|no-strict:*[0-9]) ;;
        *) fail "$1: windows.h at line $windows of the edited sample, $3 at $last"; return 1 ;;
    esac
    build "$1" "$1" "$4"
}
variant host-windows-after host PerMovie.h "$cmakedir/mingw-i686.cmake" after || true
variant c-host-windows-after c-host MovieC.h "$cmakedir/mingw-i686.cmake" after || true
variant c-host-no-strict c-host MovieC.h "$cmakedir/mingw-i686.cmake" no-strict || true
variant msvc-c-host-windows-after msvc-c-host MovieC.h "$top/samples/msvc-c-host/clang-msvc-i686.cmake" after || true
variant msvc-c-host-no-strict msvc-c-host MovieC.h "$top/samples/msvc-c-host/clang-msvc-i686.cmake" no-strict || true

mkdir -p "$work/run"
cp -r "$top/samples/client_config" "$work/run/"
cd "$work/run"
export MOVIE_WINEPREFIX="${MOVIE_WINEPREFIX:-$build/wineprefix}"

ours="$(cd "$top/bin" && ls | grep -Eiv '^lib(stdc\+\+|gcc|winpthread)' | grep -Ei '\.(dll|exe)$')"
"$src/cmake/wine-run" "$versioninfo" "$version" MovieModule "$(winpath "$top/bin")" $ours 2>/dev/null ||
    fail "the package's DLLs and programs do not all carry their version resource"

# The package's example list file, read by the package's moviehost from the
# folder the samples run in: two backgrounds that load as written.
"$src/cmake/wine-run" "$top/bin/moviehost.exe" list >"$work/list.txt" 2>/dev/null || fail "moviehost list: exit status $?"
sed 's/^/list: /' "$work/list.txt"
grep -q "^  2 backgrounds would be loaded" "$work/list.txt" || fail "the example list file does not load two backgrounds"

# probed NAME WINDOW_CLASS PROGRAM: runs PROGRAM MOVIE 20 while ScreenProbe
# looks at its window, and wants the movie's end, the backgrounds' frames and
# the right picture on the screen.
probed() {
    name="$1"; class="$2"; program="$3"
    : >"$work/$name.probe"
    "$src/cmake/wine-run" "$probe" "$class" 30000 "$(winpath "$work/$name.png")" >"$work/$name.probe" 2>/dev/null &
    probe_pid=$!
    # Wine takes seconds to start a program: the movie plays once the probe looks
    tries=0
    until grep -q "^probe: waiting" "$work/$name.probe"; do
        if ! kill -0 "$probe_pid" 2>/dev/null || [ "$tries" -ge 600 ]; then
            cat "$work/$name.probe"; fail "$name: the probe did not start"; wait "$probe_pid" || true; return
        fi
        tries=$((tries + 1)); sleep 0.1
    done
    status=0
    "$src/cmake/wine-run" "$program" "$(winpath "$movie")" 20 >"$work/$name.out" 2>/dev/null || status=$?
    seen=0
    wait "$probe_pid" || seen=$?
    sed "s/^/$name: /" "$work/$name.out" "$work/$name.probe"
    [ "$status" = 0 ] || wine_exit_killed "$status" "grep -q '^backgrounds: 20 frames' '$work/$name.out'" "$name" || fail "$name exited with $status"
    grep -q "^movie: .* ended after" "$work/$name.out" || fail "$name: the movie did not end"
    grep -q "^backgrounds: 20 frames" "$work/$name.out" || fail "$name: no background frames"
    if grep -q "^backgrounds: no " "$work/$name.out"; then fail "$name did not find the package's list file"; fi
    [ "$seen" = 0 ] || wine_exit_killed "$seen" "grep -q '^probe: client area' '$work/$name.probe' && ! grep -q '^FAIL' '$work/$name.probe'" "ScreenProbe of $name" ||
        fail "$name: the screen did not show the movie in the 800x600 rectangle"
}

build host host "$cmakedir/mingw-i686.cmake" && probed host samplehost "$work/host/samplehost.exe"
if build host-clang host "$cmakedir/clang-mingw-i686.cmake"; then
    grep -q 'CMAKE_CXX_COMPILER_ID "Clang"' "$work"/host-clang/CMakeFiles/*/CMakeCXXCompiler.cmake ||
        fail "host-clang was not built by clang"
    probed host-clang samplehost "$work/host-clang/samplehost.exe"
fi
build c-host c-host "$cmakedir/mingw-i686.cmake" && probed c-host chost "$work/c-host/chost.exe"

# The MSVC ABI: lld-link under its default refuses the GNU import library
# (its objects carry no safe exception handler table) and takes MovieC.lib.
# The first half shows that the default is in force, the second that the
# package's library passes it.
if build msvc-c-host msvc-c-host "$top/samples/msvc-c-host/clang-msvc-i686.cmake"; then
    objects="$(find "$work/msvc-c-host" -name 'main.c.obj')"
    if lld-link /nologo /nodefaultlib /entry:HostEntry /subsystem:console /out:"$work/gnu.exe" $objects \
        "$top/lib/libMovieC.dll.a" "$work/msvc-c-host/kernel32.lib" "$work/msvc-c-host/user32.lib" \
        >"$work/gnu.log" 2>&1; then
        fail "lld-link took the GNU import library: the test does not link under /SAFESEH"
    elif ! grep -q "not compatible with SEH" "$work/gnu.log"; then
        cat "$work/gnu.log"; fail "lld-link refused the GNU import library for another reason than /SAFESEH"
    fi
    # kernel32, user32 and MovieC.dll, nothing of a C or C++ runtime
    imports="$("$objdump" -p "$work/msvc-c-host/msvcchost.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
        tr 'A-Z' 'a-z' | sort | tr '\n' ' ')"
    [ "$imports" = "kernel32.dll moviec.dll user32.dll " ] || fail "msvcchost.exe imports $imports"
    probed msvc-c-host msvcchost "$work/msvc-c-host/msvcchost.exe"
fi

# The Direct3D host, without moviehost beside it; the check runs from the
# host's folder, so that the host finds the DLLs beside it and no others.
if build d3d9host d3d9host "$cmakedir/mingw-i686.cmake"; then
    ls "$work/d3d9host" | grep -qi '^moviehost' && fail "d3d9host's folder holds moviehost"
    cp "$check" "$work/d3d9host/"
    rm -rf "$shots"; mkdir -p "$shots"
    "$src/cmake/wine-run" "$work/d3d9host/$(basename "$check")" "$(winpath "$work/d3d9host/d3d9host.exe")" \
        "$(winpath "$movie")" "$(winpath "$shots")" 2>/dev/null || fail "d3d9host: the screen check failed ($?)"
fi

[ "$failures" = 0 ] && echo "package hosts: five samples built from the ZIP alone, each seen playing on the screen; three built also with windows.h after the package's headers, two with NO_STRICT"
exit "$failures"
