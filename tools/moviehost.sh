#!/bin/sh
# moviehost on Linux: installs what is missing, builds the Windows preset, and
# runs build/windows/bin/moviehost.exe under Wine (in Xvfb when there is no
# display), with Linux paths turned into the Windows paths Wine knows (Z:\...).
#
#   tools/moviehost.sh [FILE] [--screenshot FILE.bmp]
#   tools/moviehost.sh check FILE... [--screenshot DIR]
#   tools/moviehost.sh list [FILE]
#   tools/moviehost.sh --help
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${MOVIEHOST_NO_BUILD:-}" ]; then
    "$root/tools/setup.sh" >/dev/null
    if [ ! -f "$root/build/windows/CMakeCache.txt" ]; then
        cmake --preset windows -S "$root" >/dev/null
    fi
    cmake --build "$root/build/windows" --target moviehost >/dev/null
fi

windows_path() {
    case "$1" in
        /*) p="$1" ;;
        *) p="$(pwd)/$1" ;;
    esac
    printf 'Z:%s' "$p" | tr '/' '\\'
}

# Rebuild the argument list with paths converted; options and the command stay.
n=$#
i=0
expect_path=0
while [ $i -lt $n ]; do
    arg="$1"; shift; i=$((i + 1))
    if [ $expect_path = 1 ]; then
        set -- "$@" "$(windows_path "$arg")"; expect_path=0; continue
    fi
    case "$arg" in
        --screenshot) set -- "$@" "$arg"; expect_path=1 ;;
        --timeout) set -- "$@" "$arg"; expect_path=2 ;;
        -*|check|play|list) set -- "$@" "$arg" ;;
        *) if [ $expect_path = 2 ]; then set -- "$@" "$arg"; expect_path=0;
           else set -- "$@" "$(windows_path "$arg")"; fi ;;
    esac
done

# The platform's own chatter on stderr (no sound card, GStreamer's complaints
# about files it cannot read, the X server going away) says nothing to the
# person checking a movie: it is held back unless MOVIEHOST_PLATFORM_LOG is set.
if [ -n "${MOVIEHOST_PLATFORM_LOG:-}" ]; then
    exec "$root/cmake/wine-run" "$root/build/windows/bin/moviehost.exe" "$@"
fi
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
status=0
"$root/cmake/wine-run" "$root/build/windows/bin/moviehost.exe" "$@" 2>"$errors" || status=$?
grep -vE '^[[:space:]]*$|ALSA|alsa|GStreamer-CRITICAL|^X connection to|^\(wine:[0-9]+\)' "$errors" >&2 || true
exit $status
