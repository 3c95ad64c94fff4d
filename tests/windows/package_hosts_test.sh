#!/bin/sh
# Both sample hosts built from the ZIP package alone, as a host's developer
# with nothing but the package does: unpacked into an empty folder outside the
# source tree, configured with the package's toolchain file and CMake package,
# built, checked for any path into the source or build tree, and run under
# Wine from their own folders (so each finds only the DLLs copied beside it).
# The Direct3D host runs under D3DHostScreenCheck, which reads the screen and
# leaves its pictures in SHOTS_DIR.
#   package_hosts_test.sh SOURCE_DIR BUILD_DIR MOVIE SCREEN_CHECK.exe SHOTS_DIR
set -eu
src="$1"; build="$2"; movie="$3"; check="$4"; shots="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >/dev/null
zip="$(ls "$work"/cpack/MovieModule-*-win32.zip)"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top="$work/unpacked/$(basename "$zip" .zip)"

for sample in host d3d9host; do
    cmake -S "$top/samples/$sample" -B "$work/$sample" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$top/lib/cmake/MovieModule/mingw-i686.cmake" -DCMAKE_PREFIX_PATH="$top" >/dev/null
    cmake --build "$work/$sample" >/dev/null
    if grep -rlF -e "$src" -e "$build" "$work/$sample"; then
        echo "FAIL: the build of samples/$sample refers to the source or build tree (files above)"
        exit 1
    fi
done
ls "$work/d3d9host" | grep -qi '^moviehost' && { echo "FAIL: d3d9host's folder holds moviehost"; exit 1; }

mkdir -p "$work/run/client_config"
printf 'sky 1 2\nclouds 3 4\n' >"$work/run/client_config/permovie.ini"
cd "$work/run"
export MOVIE_WINEPREFIX="$build/wineprefix"
"$src/cmake/wine-run" "$work/host/samplehost.exe" "$(winpath "$movie")" 20 >"$work/host.txt" 2>/dev/null ||
    { echo "FAIL: samplehost exited with $?"; cat "$work/host.txt"; exit 1; }
cat "$work/host.txt"
grep -q "movie: .* ended after" "$work/host.txt" || { echo "FAIL: samplehost's movie did not end"; exit 1; }

# The check runs from the host's folder, so that the host finds the DLLs
# beside it and no others.
cp "$check" "$work/d3d9host/"
rm -rf "$shots"; mkdir -p "$shots"
"$src/cmake/wine-run" "$work/d3d9host/$(basename "$check")" "$(winpath "$work/d3d9host/d3d9host.exe")" \
    "$(winpath "$movie")" "$(winpath "$shots")" 2>/dev/null
