#!/bin/sh
# The ZIP package for Windows hosts: it holds the install tree, and every DLL
# that its programs and libraries import is either in it or part of Windows.
#   package_test.sh BUILD_DIR WORK_DIR OBJDUMP
set -eu
build="$1"; work="$2"; objdump="$3"
rm -rf "$work"; mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
zip="$(ls "$work"/MovieModule-*-win32.zip)"
(cd "$work" && cmake -E tar xf "$zip")
top="$work/$(basename "$zip" .zip)"

failures=0
for f in bin/Movie.dll bin/D3DFramework.dll bin/Animation.dll bin/moviehost.exe \
         bin/libstdc++-6.dll bin/libgcc_s_dw2-1.dll bin/libwinpthread-1.dll \
         lib/libMovie.dll.a lib/libD3DFramework.dll.a lib/libAnimation.dll.a \
         include/MovieView.h include/PerMovie.h include/Background.h include/D3DApp.h include/Platform.h \
         lib/cmake/MovieModule/MovieModuleConfig.cmake doc/host-guide.md samples/host/CMakeLists.txt \
         media/sample.mp4; do
    [ -e "$top/$f" ] || { echo "FAIL: the package has no $f"; failures=$((failures + 1)); }
done

# what Windows itself provides
system='^(kernel32|user32|gdi32|ole32|oleaut32|advapi32|msvcrt|quartz|shell32|comdlg32|d3d9|winmm)\.dll$'
for binary in "$top"/bin/*.dll "$top"/bin/*.exe; do
    for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        lower="$(echo "$dll" | tr 'A-Z' 'a-z')"
        if echo "$lower" | grep -Eq "$system"; then continue; fi
        [ -e "$top/bin/$dll" ] || { echo "FAIL: $(basename "$binary") needs $dll, which the package lacks"; failures=$((failures + 1)); }
    done
done
[ "$failures" = 0 ] && echo "package: $(basename "$zip") holds what a host needs"
exit "$failures"
