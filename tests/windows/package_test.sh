#!/bin/sh
# The ZIP packages for Windows hosts: the package holds the install tree, every
# DLL that its programs and libraries import is either in it or part of
# Windows, its binaries are stripped with a debug link to a .debug file that
# the debug package holds, the links of its documents (and of the source
# tree's) lead to files that are there, and the paths its documents name are
# in it or marked as the repository's (DocPathsTest.py).
#   package_test.sh SOURCE_DIR BUILD_DIR WORK_DIR OBJDUMP OBJCOPY
set -eu
src="$1"; build="$2"; work="$3"; objdump="$4"; objcopy="$5"
rm -rf "$work"; mkdir -p "$work/debug"
cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
zip="$(ls "$work"/MovieModule-*-win32.zip)"
debugzip="${zip%.zip}-debug.zip"
(cd "$work" && cmake -E tar xf "$zip")
top="$work/$(basename "$zip" .zip)"

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

for f in bin/Movie.dll bin/D3DFramework.dll bin/Animation.dll bin/moviehost.exe \
         bin/libstdc++-6.dll bin/libgcc_s_dw2-1.dll bin/libwinpthread-1.dll \
         bin/MovieC.dll lib/libMovie.dll.a lib/libD3DFramework.dll.a lib/libAnimation.dll.a lib/libMovieC.dll.a \
         lib/MovieC.lib lib/MovieC.def \
         include/MovieView.h include/PerMovie.h include/Background.h include/D3DApp.h include/PlatformTypes.h \
         include/MovieC.h include/DXUtil.h include/ModuleExports.h \
         lib/cmake/MovieModule/MovieModuleConfig.cmake lib/cmake/MovieModule/mingw-i686.cmake \
         lib/cmake/MovieModule/clang-mingw-i686.cmake \
         README.md doc/host-guide.md doc/platform-notes.md \
         samples/host/CMakeLists.txt samples/d3d9host/CMakeLists.txt samples/d3d9host/main.cpp \
         samples/c-host/CMakeLists.txt samples/c-host/main.c \
         samples/msvc-c-host/CMakeLists.txt samples/msvc-c-host/main.c samples/msvc-c-host/clang-msvc-i686.cmake \
         samples/client_config/permovie.ini \
         media/sample.mp4; do
    [ -e "$top/$f" ] || fail "the package has no $f"
done

# moviehost ships without the test build's faults: no moviehost-faults.exe,
# and nothing in moviehost.exe that reads their variables
[ -e "$top/bin/moviehost-faults.exe" ] && fail "the package has the test build moviehost-faults.exe"
for hook in MOVIEHOST_TEST_CHILD_FAULT MOVIEHOST_TEST_WINDOW_LOG MOVIEHOST_TEST_ANSWER_LOG; do
    LC_ALL=C grep -qa "$hook" "$top/bin/moviehost.exe" && fail "the package's moviehost.exe reads $hook"
    # the check itself can fail: the test build holds the name
    LC_ALL=C grep -qa "$hook" "$build/bin/moviehost-faults.exe" || fail "moviehost-faults.exe lacks $hook: the check above proves nothing"
done

# MovieC.def names what MovieC.dll exports, no more and no less: the MSVC
# import library made from it binds a host to these names.
def_names="$(sed -n '/^EXPORTS/,$p' "$top/lib/MovieC.def" | sed '1d; s/^[[:space:]]*//; s/[[:space:]].*//' | sort)"
dll_names="$("$objdump" -p "$top/bin/MovieC.dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\].* \([A-Za-z_][A-Za-z0-9_]*\)$/\1/p' | sort)"
[ -n "$def_names" ] || fail "lib/MovieC.def names no export"
[ "$def_names" = "$dll_names" ] || fail "lib/MovieC.def and MovieC.dll's exports differ: $(echo "$def_names" | tr '\n' ' ') against $(echo "$dll_names" | tr '\n' ' ')"
# what Windows itself provides
system='^(kernel32|user32|gdi32|ole32|oleaut32|advapi32|msvcrt|quartz|shell32|comdlg32|d3d9|winmm)\.dll$'
for binary in "$top"/bin/*.dll "$top"/bin/*.exe; do
    for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        lower="$(echo "$dll" | tr 'A-Z' 'a-z')"
        if echo "$lower" | grep -Eq "$system"; then continue; fi
        [ -e "$top/bin/$dll" ] || fail "$(basename "$binary") needs $dll, which the package lacks"
    done
done

# Debug information: none in the package, all of it in the debug package,
# each file the one its binary's debug link names (name and checksum).
[ -e "$debugzip" ] || fail "no debug package $(basename "$debugzip")"
(cd "$work/debug" && cmake -E tar xf "$debugzip")
leftover="$(find "$top" -name '*.debug')"
[ -z "$leftover" ] || fail "the package holds debug files: $leftover"
binaries="$(find "$top" -name '*.dll' -o -name '*.exe')"
[ -n "$binaries" ] || fail "the package holds no binaries"
for binary in $binaries; do
    name="$(basename "$binary")"
    sections="$("$objdump" -h "$binary")"
    if echo "$sections" | grep -q ' \.debug_'; then fail "$name still carries debug information"; fi
    debug="$work/debug/$(basename "$top")/${binary#"$top"/}.debug"
    if [ ! -e "$debug" ]; then fail "the debug package has no ${binary#"$top"/}.debug"; continue; fi
    "$objdump" -h "$debug" | grep -q ' \.debug_info' || fail "$name.debug holds no debug information"
    "$objcopy" --dump-section .gnu_debuglink="$work/link" "$binary" "$work/link-copy" 2>/dev/null ||
        { fail "$name has no debug link"; continue; }
    python3 - "$work/link" "$debug" "$name.debug" <<'PY' || fail "$name: debug link does not match $name.debug"
import sys, zlib
link = open(sys.argv[1], "rb").read()
target = link[:link.index(b"\0")].decode()
crc = int.from_bytes(link[-4:], "little")
actual = zlib.crc32(open(sys.argv[2], "rb").read()) & 0xFFFFFFFF
if target != sys.argv[3] or crc != actual:
    print(f"  link names {target} with crc {crc:08x}; {sys.argv[3]} has crc {actual:08x}")
    sys.exit(1)
PY
done

# Relative links of the documents, in the package and in the source tree.
check_links() {
    for md in "$@"; do
        for link in $(grep -o '](\([^)]*\))' "$md" | sed 's/^](//; s/)$//; s/#.*//'); do
            case "$link" in http:*|https:*|mailto:*|'') continue ;; esac
            [ -e "$(dirname "$md")/$link" ] || fail "${md}: the link $link leads nowhere"
        done
    done
}
check_links $(find "$top" -name '*.md')
check_links "$src/README.md" "$src"/docs/*.md

# The paths the package's documents name: in the package, or marked as the
# repository's.
python3 "$src/tests/windows/DocPathsTest.py" "$top" "$top"/doc/*.md "$top/README.md" ||
    fail "the package's documents name what it does not hold"

[ "$failures" = 0 ] && echo "package: $(basename "$zip") holds what a host needs, stripped; $(basename "$debugzip") the debug information"
exit "$failures"
