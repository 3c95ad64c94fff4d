#!/bin/sh
# The installed public headers as a host meets them: each compiles alone, and
# before and after <cstring>, <cstdio>, <string> and <windows.h>, in a host
# that then calls std::sprintf, std::strcpy and std::strcat (which the SDK's
# strsafe.h would rename), with GCC and with clang (both of the MinGW ABI,
# through the package's toolchain files); MovieC.h also as C90 with <string.h>,
# <stdio.h> and <windows.h>. No header but D3DApp.h brings Direct3D's, and
# none DirectShow's or strsafe.h. The host, run under Wine, compares the
# version MovieC.h gives the compiler with mm_version() of the DLL.
#   header_test.sh BUILD_DIR WORK_DIR
set -eu
build="$(cd "$1" && pwd)"; work="$2"
runner="$(cd "$(dirname "$0")/../.." && pwd)/cmake/wine-run"
rm -rf "$work"; mkdir -p "$work/src"
cmake --install "$build" --prefix "$work/install" >/dev/null
include="$work/install/include"
headers="$(cd "$include" && ls *.h)"
[ -n "$headers" ] || { echo "FAIL: no header installed"; exit 1; }

src="$work/src"
uses=""
n=0
# unit FILE.EXT FIRST SECOND: a unit including FIRST then SECOND (either may be
# empty), then the C library's string functions, which it calls.
unit() {
    n=$((n + 1))
    file="$src/u$n-$1"
    {
        echo "/* $2 then $3 */"
        [ -z "$2" ] || echo "#include <$2>"
        [ -z "$3" ] || echo "#include <$3>"
        for forbidden in __DSHOW_INCLUDED__ _STRSAFE_H_INCLUDED_; do
            echo "#ifdef $forbidden"
            echo "#error \"$2 then $3 brings $forbidden\""
            echo "#endif"
        done
        case "$2 $3" in
            *D3DApp.h*|*windows.h*) ;;
            *) echo "#ifdef _D3D9_H_"; echo "#error \"$2 then $3 brings d3d9.h\""; echo "#endif" ;;
        esac
        case "$1" in
            *.c)
                echo "#include <stdio.h>"
                echo "#include <string.h>"
                echo "int use$n(char *out) { sprintf(out, \"%d\", $n); strcpy(out + 8, \"a\"); strcat(out + 8, \"b\"); return (int)strlen(out); }"
                ;;
            *)
                echo "#include <cstdio>"
                echo "#include <cstring>"
                echo "extern \"C\" int use$n(char* out) { std::sprintf(out, \"%d\", $n); std::strcpy(out + 8, \"a\"); std::strcat(out + 8, \"b\"); return static_cast<int>(std::strlen(out)); }"
                ;;
        esac
    } >"$file"
    uses="$uses $n"
}
for h in $headers; do
    unit "$h-alone.cpp" "$h" ""
    for s in cstring cstdio string windows.h; do
        unit "$h-after-$s.cpp" "$s" "$h"
        unit "$h-before-$s.cpp" "$h" "$s"
    done
done
unit "MovieC.h-alone.c" MovieC.h ""
for s in string.h stdio.h windows.h; do
    unit "MovieC.h-after-$s.c" "$s" MovieC.h
    unit "MovieC.h-before-$s.c" MovieC.h "$s"
done

{
    echo "// Calls every unit's string functions, then compares the header's version with the DLL's."
    echo "#include <cstdio>"
    echo "#include <cstring>"
    echo "#include <MovieC.h>"
    for i in $uses; do echo "extern \"C\" int use$i(char*);"; done
    echo "int main()"
    echo "{"
    echo "    char out[32];"
    echo "    int wrong = 0;"
    for i in $uses; do
        echo "    std::memset(out, 0, sizeof out); if (use$i(out) != ${#i} || std::strcmp(out + 8, \"ab\") != 0) ++wrong;"
    done
    cat <<'MAIN'
    char header[40];
    std::sprintf(header, "%d.%d.%d", MM_VERSION_MAJOR, MM_VERSION_MINOR, MM_VERSION_PATCH);
    std::printf("header %s (%d), library %s; %d units wrong\n", header, MM_VERSION_NUMBER, mm_version(), wrong);
    if (MM_VERSION_NUMBER != MM_VERSION_MAJOR * 10000 + MM_VERSION_MINOR * 100 + MM_VERSION_PATCH) ++wrong;
    return wrong == 0 && std::strcmp(header, mm_version()) == 0 ? 0 : 1;
}
MAIN
} >"$src/main.cpp"

cat >"$src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(HeaderTest LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 90)
set(CMAKE_C_EXTENSIONS OFF)
find_package(MovieModule CONFIG REQUIRED)
file(GLOB units ${CMAKE_SOURCE_DIR}/u*.cpp ${CMAKE_SOURCE_DIR}/u*.c)
add_executable(headertest main.cpp ${units})
target_compile_options(headertest PRIVATE -Wall -Wextra -Werror $<$<COMPILE_LANGUAGE:C>:-pedantic-errors>)
target_link_libraries(headertest PRIVATE MovieModule::Movie MovieModule::MovieC MovieModule::Framework)
add_custom_command(TARGET headertest POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MovieModule_RUNTIME_DLLS} $<TARGET_FILE_DIR:headertest>)
CMAKE

failures=0
toolchains="$work/install/lib/cmake/MovieModule"
for compiler in gcc clang; do
    case "$compiler" in
        gcc) toolchain="$toolchains/mingw-i686.cmake" ;;
        clang) toolchain="$toolchains/clang-mingw-i686.cmake" ;;
    esac
    out="$work/$compiler"
    # The headers as a host's own: not as system headers, whose warnings a
    # compiler would hide.
    if ! cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$work/install" \
        -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON >"$out.log" 2>&1 ||
        ! cmake --build "$out" -j 6 >>"$out.log" 2>&1; then
        grep -E "error|FAILED" "$out.log" | head -40
        echo "FAIL: the headers do not compile with $compiler"
        failures=$((failures + 1))
        continue
    fi
    if ! MOVIE_WINEPREFIX="${MOVIE_WINEPREFIX:-$build/wineprefix}" "$runner" "$out/headertest.exe" \
        >"$out.run" 2>/dev/null; then
        cat "$out.run"
        echo "FAIL: the host built with $compiler: the header's version is not the library's, or a unit went wrong"
        failures=$((failures + 1))
        continue
    fi
    echo "$compiler: $(echo $uses | wc -w) units of $(echo $headers | wc -w) headers; $(cat "$out.run")"
done
exit "$failures"
