#!/bin/sh
# Builds the sample host as a host's developer does, against the installed
# MovieModule package, and runs it under Wine.
#   sample_host_test.sh SOURCE_DIR BUILD_DIR WORK_DIR MOVIE
set -eu
src="$1"; build="$2"; work="$3"; movie="$4"
. "$src/tests/windows/wine_exit.sh"

rm -rf "$work"; mkdir -p "$work"
cmake --install "$build" --prefix "$work/install" >/dev/null
cmake -S "$src/samples/host" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" -DCMAKE_PREFIX_PATH="$work/install" >/dev/null
cmake --build "$work/build"

mkdir -p "$work/run/client_config"
printf 'sky 1 2\nclouds 3 4\n' >"$work/run/client_config/permovie.ini"
cd "$work/run"
status=0
MOVIE_WINEPREFIX="${MOVIE_WINEPREFIX:-$build/wineprefix}" "$src/cmake/wine-run" "$work/build/samplehost.exe" \
    "$(printf 'Z:%s' "$movie" | tr '/' '\\')" 20 >"$work/out.txt" 2>"$work/err.txt" || status=$?
if [ "$status" != 0 ] &&
    ! wine_exit_killed "$status" "grep -q '^backgrounds: 20 frames' '$work/out.txt'" samplehost; then
    echo "FAIL: samplehost exited with $status"; cat "$work/out.txt"; exit 1
fi
cat "$work/out.txt"
grep -q "movie: .* ended after" "$work/out.txt" || { echo "FAIL: the movie did not end"; exit 1; }
grep -q "backgrounds: 20 frames" "$work/out.txt" || { echo "FAIL: no background frames"; exit 1; }
