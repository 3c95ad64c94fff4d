#!/bin/sh
# Runs a test program once more when, and only when, it met a named flake of
# the platform, and says so:
#
#   platform_flake.sh WINE_RUN PLATFORM_VERSION_EXE PROGRAM.exe [ARGS...]
#
# The flake: Wine 8.0 under Xvfb now and then dies of an X error of its own in
# its MIT-SHM image path (BadValue in X_ShmPutImage, or BadShmSeg), seen in
# D3DHostTest about one full run in five. A failure whose output shows such an
# error, on that platform, is retried once; the line "PLATFORM FLAKE RETRY"
# names the test, the platform and the error, and the run's summary lists it.
# Any other failure, and any failure on another platform, stands.
set -u
wine_run="$1"; version_exe="$2"; prog="$3"; shift 3
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

run() {
    status=0
    "$wine_run" "$prog" "$@" >"$out" 2>&1 || status=$?
    cat "$out"
}

run "$@"
[ "$status" = 0 ] && exit 0
# the error, with the request that failed: "BadValue (...), X_ShmPutImage"
error="$(grep -A3 -E '^X Error of failed request: +(BadValue|BadShmSeg)' "$out" | awk '
    /^X Error of failed request: +BadShmSeg/ { sub(/^X Error of failed request: +/, ""); print; exit }
    /^X Error of failed request:/ { sub(/^X Error of failed request: +/, ""); e = $0 }
    /Minor opcode of failed request:.*X_ShmPutImage/ { print e ", X_ShmPutImage"; exit }' || true)"
[ -n "$error" ] || exit "$status"
platform="$("$wine_run" "$version_exe" 2>/dev/null | tr -d '\r')"
case "$platform" in
    wine-8.0*) ;;
    *) echo "platform_flake.sh: an X error of the kind Wine 8.0 has, but on $platform, where it is not a known flake: not retried"
       exit "$status" ;;
esac
echo "PLATFORM FLAKE RETRY $(basename "$prog" .exe) on $platform: Wine's own X error under Xvfb ($error), exit status $status: run once more"
run "$@"
exit "$status"
