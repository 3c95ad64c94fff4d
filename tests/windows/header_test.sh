#!/bin/sh
# The installed public headers as a host meets them. Each compiles alone, and
# before and after <cstring>, <cstdio>, <string> and <windows.h>; windows.h in
# each of the ways a host may build against it: as it comes (STRICT by
# default), with STRICT and with NO_STRICT defined, and with UNICODE. A unit
# that has windows.h hands the headers windows.h's own window handle. The host
# then calls std::sprintf, std::strcpy and std::strcat (which the SDK's
# strsafe.h would rename). All of that with GCC and with clang (both of the
# MinGW ABI, through the package's toolchain files); MovieC.h also as C90 with
# <string.h>, <stdio.h> and <windows.h> in the same ways, and MovieC.h in C90
# and in C++ for the MSVC ABI (clang for i686-pc-windows-msvc, through the
# sample's toolchain file), compiled only, there being no MSVC runtime here.
#
# No header but D3DApp.h brings windows.h or Direct3D's d3d9.h, and none
# DirectShow's or strsafe.h. A view derived from cMovieView that uses its
# DirectShow members compiles with <dshow.h> included before or after
# MovieView.h, and without it fails on the incomplete IMediaPosition, as the
# host guide says. The host, run under Wine, calls by name (not through the
# table of virtual operations) functions whose parameters are the types the
# headers now declare themselves, so that the linker finds them under the
# names the DLLs export; and it compares the version MovieC.h gives the
# compiler with mm_version() of the DLL.
#   header_test.sh BUILD_DIR WORK_DIR
set -eu
build="$(cd "$1" && pwd)"; work="$2"
runner="$(cd "$(dirname "$0")/../.." && pwd)/cmake/wine-run"
rm -rf "$work"; mkdir -p "$work/src" "$work/msvc"
cmake --install "$build" --prefix "$work/install" >/dev/null
include="$work/install/include"
headers="$(cd "$include" && ls *.h)"
[ -n "$headers" ] || { echo "FAIL: no header installed"; exit 1; }

src="$work/src"
uses=""
n=0
# unit DIR FILE.EXT MODE FIRST SECOND: a unit including FIRST then SECOND
# (either may be empty), windows.h taken in MODE: "" as it comes, STRICT,
# NO_STRICT or UNICODE. Units of $src then call the C library's string
# functions and are called by the host; those of the MSVC ABI are compiled
# only.
unit() {
    dir="$1"; file="$2"; mode="$3"; first="$4"; second="$5"
    n=$((n + 1))
    both="$first $second"
    {
        echo "/* $first then $second${mode:+, windows.h with $mode} */"
        case "$mode" in
            STRICT|NO_STRICT) echo "#define $mode" ;;
            UNICODE) echo "#define UNICODE"; echo "#define _UNICODE" ;;
        esac
        [ -z "$first" ] || echo "#include <$first>"
        [ -z "$second" ] || echo "#include <$second>"
        case "$both" in
            *dshow.h*) forbidden="" ;;
            *) forbidden="__DSHOW_INCLUDED__ _STRSAFE_H_INCLUDED_" ;;
        esac
        case "$both" in
            *D3DApp.h*|*windows.h*|*dshow.h*) ;;
            *) forbidden="$forbidden _WINDOWS_ _D3D9_H_" ;;
        esac
        for macro in $forbidden; do
            echo "#ifdef $macro"
            echo "#error \"$first then $second brings $macro\""
            echo "#endif"
        done
        # The handle a unit passes at run time: windows.h's own, where it has
        # windows.h. Through MovieC.h as a C host calls it, through the view's
        # table as a C++ host does.
        case "$both" in
            *windows.h*|*D3DApp.h*|*dshow.h*) window="GetDesktopWindow()" ;;
            *) window="0" ;;
        esac
        check=""
        case "$both" in
            *MovieC.h*)
                echo "static int window_check$n(void) { HWND window = $window; return mm_view_create((mm_view *)0, window) == 0 && mm_last_error() == MM_E_NULLHANDLE; }"
                check="window_check$n()" ;;
            *MovieView.h*)
                echo "static int window_check$n() { HWND window = $window; return GetcMovieView()->Create(window); }"
                check="window_check$n()" ;;
        esac
        # What a C++ unit with windows.h compiles only if windows.h and the
        # headers agree: the application's window procedure takes windows.h's
        # types, and windows.h's text pointer points to the headers' TCHAR,
        # whichever of the two came first.
        case "$file:$both" in
            *.c:*|*ModuleExports.h*|*MovieC.h*) ;;
            *windows.h*)
                echo "#include <type_traits>"
                echo "static_assert(std::is_same<TCHAR*, LPTSTR>::value, \"TCHAR is not windows.h's\");"
                case "$both" in
                    *D3DApp.h*) echo "static_assert(std::is_same<decltype(&CD3DApplication::MsgProc), LRESULT (CD3DApplication::*)(HWND, UINT, WPARAM, LPARAM)>::value, \"MsgProc does not take windows.h's types\");" ;;
                esac ;;
        esac
        case "$dir:$file" in
            "$src":*.c)
                echo "#include <stdio.h>"
                echo "#include <string.h>"
                echo "int use$n(char *out) { ${check:+if (!$check) return -1; }sprintf(out, \"%d\", $n); strcpy(out + 8, \"a\"); strcat(out + 8, \"b\"); return (int)strlen(out); }"
                ;;
            "$src":*)
                echo "#include <cstdio>"
                echo "#include <cstring>"
                echo "extern \"C\" int use$n(char* out) { ${check:+if (!$check) return -1; }std::sprintf(out, \"%d\", $n); std::strcpy(out + 8, \"a\"); std::strcat(out + 8, \"b\"); return static_cast<int>(std::strlen(out)); }"
                ;;
            # the MSVC ABI's units are compiled only
            *.c) echo "int use$n(void) { return window_check$n(); }" ;;
            *) echo "extern \"C\" int use$n() { return window_check$n(); }" ;;
        esac
    } >"$dir/u$n-$file"
    [ "$dir" != "$src" ] || uses="$uses $n"
}
modes="default STRICT NO_STRICT UNICODE"
mode_of() { [ "$1" = default ] && echo "" || echo "$1"; }
for h in $headers; do
    unit "$src" "$h-alone.cpp" "" "$h" ""
    for s in cstring cstdio string; do
        unit "$src" "$h-after-$s.cpp" "" "$s" "$h"
        unit "$src" "$h-before-$s.cpp" "" "$h" "$s"
    done
    for m in $modes; do
        unit "$src" "$h-after-windows.h-$m.cpp" "$(mode_of $m)" windows.h "$h"
        unit "$src" "$h-before-windows.h-$m.cpp" "$(mode_of $m)" "$h" windows.h
    done
done
unit "$src" "MovieC.h-alone.c" "" MovieC.h ""
for s in string.h stdio.h; do
    unit "$src" "MovieC.h-after-$s.c" "" "$s" MovieC.h
    unit "$src" "MovieC.h-before-$s.c" "" MovieC.h "$s"
done
for m in $modes; do
    unit "$src" "MovieC.h-after-windows.h-$m.c" "$(mode_of $m)" windows.h MovieC.h
    unit "$src" "MovieC.h-before-windows.h-$m.c" "$(mode_of $m)" MovieC.h windows.h
done
for ext in c cpp; do
    unit "$work/msvc" "MovieC.h-alone.$ext" "" MovieC.h ""
    for m in $modes; do
        unit "$work/msvc" "MovieC.h-after-windows.h-$m.$ext" "$(mode_of $m)" windows.h MovieC.h
        unit "$work/msvc" "MovieC.h-before-windows.h-$m.$ext" "$(mode_of $m)" MovieC.h windows.h
    done
done

# A view of the host's own that reads the movie's length through the view's
# DirectShow member: with <dshow.h>, before or after the view's header.
# dshow.h brings strsafe.h, which renames the C library's string functions:
# these units write their answer by hand.
for m in default STRICT; do
    for order in "MovieView.h dshow.h" "dshow.h MovieView.h"; do
        n=$((n + 1))
        set -- $order
        {
            echo "/* a derived view: $1 then $2, windows.h $m */"
            [ "$m" = default ] || echo "#define $m"
            echo "#include <$1>"
            echo "#include <$2>"
            cat <<UNIT
class LengthView$n : public cMovieView {
public:
    double Length()
    {
        REFTIME length = 0;
        return m_pMediaPosition && SUCCEEDED(m_pMediaPosition->get_Duration(&length)) ? length : -1;
    }
};
extern "C" int use$n(char* out)
{
    LengthView$n view;  // no movie: no position to ask
    if (view.Length() != -1) return -1;
    const char digits[] = "$n";
    for (unsigned i = 0; i < sizeof digits; ++i) out[i] = digits[i];
    out[8] = 'a'; out[9] = 'b'; out[10] = 0;
    return static_cast<int>(sizeof digits - 1);
}
UNIT
        } >"$src/u$n-derived-$1-then-$2-$m.cpp"
        uses="$uses $n"
    done
done
# the same view without dshow.h: a compile that must fail
{
    echo "#include <MovieView.h>"
    echo "class LengthView : public cMovieView {"
    echo "public:"
    echo "    double Length() { double length = 0; m_pMediaPosition->get_Duration(&length); return length; }"
    echo "};"
    echo "double Length(LengthView& view) { return view.Length(); }"
} >"$src/derived-without-dshow.cpp"

# A derived view of a host built with NO_STRICT compiles, but its table of
# virtual operations names the view's Create with windows.h's handle of that
# build, a void pointer, and the module exports Create of the STRICT handle:
# it does not link, as the host guide says.
{
    echo "#define NO_STRICT"
    echo "#include <windows.h>"
    echo "#include <MovieView.h>"
    echo "class NoStrictView : public cMovieView {};"
    echo "int main() { NoStrictView view; return view.IsPlaying(); }"
} >"$src/derived-no-strict.cpp"

# Calls by name, not through the table: each of these functions takes a type
# the headers declare themselves (HWND, DWORD, WCHAR, TCHAR), and its name
# with those types must be the one the DLL exports, or the host does not
# link. The unit has no windows.h, so the types are the headers' own.
{
    cat <<'CALLS'
// Exported functions called by the names the headers give them, without windows.h.
#include <Background.h>
#include <DXUtil.h>
#include <MovieView.h>
#include <PerMovie.h>
#ifdef _WINDOWS_
#error "the headers bring windows.h"
#endif
extern "C" int calls_by_name()
{
    int wrong = 0;
    WCHAR wide[4] = {1, 1, 1, 1};
    const TCHAR* narrow = "ab";
    if (DXUtil_ConvertGenericStringToWideCb(wide, narrow, 4) != 0 || wide[0] != L'a' || wide[1] != L'b' || wide[2] != 0)
        ++wrong;
    cMovieView* view = GetcMovieView();
    const HWND window = 0;
    if (!view->cMovieView::Create(window)) ++wrong;
    const DWORD value = 7;
    view->cMovieView::Run(value);
    view->Stop();
    cPerMovie set;
    set.cPerMovie::Run(value);
    cBackground background;  // not loaded: it may still be run
    background.Run(value);
    return wrong;
}
CALLS
} >"$src/calls.cpp"

{
    echo "// Calls every unit's string functions and the exported functions by name,"
    echo "// then compares the header's version with the DLL's."
    echo "#include <cstdio>"
    echo "#include <cstring>"
    echo "#include <MovieC.h>"
    for i in $uses; do echo "extern \"C\" int use$i(char*);"; done
    echo "extern \"C\" int calls_by_name();"
    echo "int main()"
    echo "{"
    echo "    char out[32];"
    echo "    int wrong = 0;"
    for i in $uses; do
        # printf, not echo: dash's echo would turn the \n into a line break
        printf '    std::memset(out, 0, sizeof out); if (use%s(out) != %s || std::strcmp(out + 8, "ab") != 0) { std::printf("unit %s wrong\\n"); ++wrong; }\n' "$i" "${#i}" "$i"
    done
    cat <<'MAIN'
    const int calls = calls_by_name();
    if (calls) std::printf("%d calls by name wrong\n", calls);
    char header[40];
    std::sprintf(header, "%d.%d.%d", MM_VERSION_MAJOR, MM_VERSION_MINOR, MM_VERSION_PATCH);
    std::printf("header %s (%d), library %s; %d units wrong\n", header, MM_VERSION_NUMBER, mm_version(), wrong);
    if (MM_VERSION_NUMBER != MM_VERSION_MAJOR * 10000 + MM_VERSION_MINOR * 100 + MM_VERSION_PATCH) ++wrong;
    return wrong == 0 && calls == 0 && std::strcmp(header, mm_version()) == 0 ? 0 : 1;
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

# A derived view that uses a DirectShow member without dshow.h must not compile.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
try_compile(derived_compiles ${CMAKE_BINARY_DIR}/derived-without-dshow
    SOURCES ${CMAKE_SOURCE_DIR}/derived-without-dshow.cpp
    LINK_LIBRARIES MovieModule::Movie
    OUTPUT_VARIABLE derived_output)
if(derived_compiles)
    message(FATAL_ERROR "a derived view used IMediaPosition without dshow.h: the guide's advice is wrong")
elseif(NOT derived_output MATCHES "incomplete type[^\n]*IMediaPosition")
    message(FATAL_ERROR "a derived view without dshow.h failed, but not on the incomplete IMediaPosition:\n${derived_output}")
endif()
unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
try_compile(no_strict_links ${CMAKE_BINARY_DIR}/derived-no-strict
    SOURCES ${CMAKE_SOURCE_DIR}/derived-no-strict.cpp
    LINK_LIBRARIES MovieModule::Movie
    OUTPUT_VARIABLE no_strict_output)
if(no_strict_links)
    message(FATAL_ERROR "a derived view built with NO_STRICT links: the guide says it does not")
elseif(NOT no_strict_output MATCHES "undefined reference to [^\n]*cMovieView::Create\\(void\\*\\)")
    message(FATAL_ERROR "a derived view built with NO_STRICT failed, but not on Create(void*):\n${no_strict_output}")
endif()

file(GLOB units ${CMAKE_SOURCE_DIR}/u*.cpp ${CMAKE_SOURCE_DIR}/u*.c)
add_executable(headertest main.cpp calls.cpp ${units})
target_compile_options(headertest PRIVATE -Wall -Wextra -Werror $<$<COMPILE_LANGUAGE:C>:-pedantic-errors>)
target_link_libraries(headertest PRIVATE MovieModule::Movie MovieModule::MovieC MovieModule::Framework
    MovieModule::Animation)
add_custom_command(TARGET headertest POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MovieModule_RUNTIME_DLLS} $<TARGET_FILE_DIR:headertest>)
CMAKE

# The MSVC ABI: the sample's toolchain file, with its C++ compiler beside.
cat >"$work/msvc/toolchain.cmake" <<TOOLCHAIN
include("$work/install/samples/msvc-c-host/clang-msvc-i686.cmake")
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_FLAGS_INIT "\${CMAKE_C_FLAGS_INIT}")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")
TOOLCHAIN
cat >"$work/msvc/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(HeaderTestMsvc LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 90)
set(CMAKE_C_EXTENSIONS OFF)
find_package(MovieModule CONFIG REQUIRED)
file(GLOB units ${CMAKE_SOURCE_DIR}/u*.cpp ${CMAKE_SOURCE_DIR}/u*.c)
add_library(headertest_msvc STATIC ${units})
target_include_directories(headertest_msvc PRIVATE ${MovieModule_INCLUDE_DIR})
target_compile_options(headertest_msvc PRIVATE -Wall -Wextra -Werror $<$<COMPILE_LANGUAGE:C>:-pedantic-errors>)
CMAKE

failures=0
# configure_and_build NAME SOURCE TOOLCHAIN: false, with the compilers' errors shown, when it does not build
configure_and_build() {
    out="$work/$1"
    # The headers as a host's own: not as system headers, whose warnings a
    # compiler would hide.
    if ! cmake -S "$2" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$3" -DCMAKE_PREFIX_PATH="$work/install" \
        -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON >"$out.log" 2>&1 ||
        ! cmake --build "$out" -j 6 >>"$out.log" 2>&1; then
        grep -E -A3 "error|CMake Error|FAILED" "$out.log" | head -60
        return 1
    fi
}
toolchains="$work/install/lib/cmake/MovieModule"
for compiler in gcc clang; do
    case "$compiler" in
        gcc) toolchain="$toolchains/mingw-i686.cmake" ;;
        clang) toolchain="$toolchains/clang-mingw-i686.cmake" ;;
    esac
    if ! configure_and_build "$compiler" "$src" "$toolchain"; then
        echo "FAIL: the headers do not compile with $compiler"
        failures=$((failures + 1))
        continue
    fi
    out="$work/$compiler"
    if ! MOVIE_WINEPREFIX="${MOVIE_WINEPREFIX:-$build/wineprefix}" "$runner" "$out/headertest.exe" \
        >"$out.run" 2>/dev/null; then
        cat "$out.run"
        echo "FAIL: the host built with $compiler: a unit or a call by name went wrong, or the header's version is not the library's"
        failures=$((failures + 1))
        continue
    fi
    echo "$compiler: $(echo $uses | wc -w) units of $(echo $headers | wc -w) headers; $(cat "$out.run")"
done
if configure_and_build msvc-abi "$work/msvc" "$work/msvc/toolchain.cmake"; then
    echo "MSVC ABI: $(ls "$work/msvc"/u*.c "$work/msvc"/u*.cpp | wc -l) units of MovieC.h compiled"
else
    echo "FAIL: MovieC.h does not compile for the MSVC ABI"
    failures=$((failures + 1))
fi
exit "$failures"
