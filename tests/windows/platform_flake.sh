#!/bin/sh
# Runs a test program once more when, and only when, it met a named flake of
# the platform, and says so:
#
#   platform_flake.sh WINE_RUN PLATFORM_VERSION_EXE PROGRAM.exe [ARGS...]
#
# The flakes, both of Wine 8.0 and both seen in D3DHostTest:
# - wine-8.0-x-error: under Xvfb Wine now and then dies of an X error of its
#   own in its MIT-SHM image path (BadValue in X_ShmPutImage, or BadShmSeg),
#   about one full run in five;
# - wine-8.0-heap-abort: with a full-screen device presenting while a movie
#   plays, glibc aborts inside Wine ("free(): invalid pointer"), and the
#   process then hangs in its own crash handling ("starting debugger...")
#   instead of ending: it is ended here once it has hung for a while after
#   that line, not at ctest's timeout.
# A failure whose output shows one of them, on that platform, is retried, at
# most twice;
# the line "PLATFORM FLAKE RETRY" names the test, the platform and the fault,
# and the run's summary lists it. Any other failure, and any failure on
# another platform, stands.
set -u
wine_run="$1"; version_exe="$2"; prog="$3"; shift 3
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# how long a process may go on after glibc's abort before it counts as hung
abort_grace=30

run() {
    status=0
    ended=""
    # a session of its own: a hung program is ended with all it started (its
    # Xvfb, Wine's debugger)
    # (through gtest_run.sh: a program that Wine ends with SIGKILL once
    # every test has passed is judged by its output)
    setsid sh "$(dirname "$0")/gtest_run.sh" "$wine_run" "$prog" "$@" >"$out" 2>&1 &
    pid=$!
    aborted_at=""
    while kill -0 "$pid" 2>/dev/null; do
        if [ -z "$aborted_at" ] && grep -q -F 'free(): invalid pointer' "$out"; then
            aborted_at="$(date +%s)"
        fi
        if [ -n "$aborted_at" ] && [ $(($(date +%s) - aborted_at)) -ge "$abort_grace" ]; then
            ended=" and hung for ${abort_grace} s after it: ended"
            kill -KILL "-$pid" 2>/dev/null || true
            break
        fi
        sleep 1
    done
    wait "$pid" || status=$?
    cat "$out"
    [ -z "$ended" ] || echo "platform_flake.sh: $(basename "$prog" .exe) aborted in the platform's heap$ended"
}

# the fault the output shows, in words, or nothing
flake() {
    # the error, with the request that failed: "BadValue (...), X_ShmPutImage"
    error="$(grep -A3 -E '^X Error of failed request: +(BadValue|BadShmSeg)' "$out" | awk '
        /^X Error of failed request: +BadShmSeg/ { sub(/^X Error of failed request: +/, ""); print; exit }
        /^X Error of failed request:/ { sub(/^X Error of failed request: +/, ""); e = $0 }
        /Minor opcode of failed request:.*X_ShmPutImage/ { print e ", X_ShmPutImage"; exit }' || true)"
    if [ -n "$error" ]; then
        echo "Wine's own X error under Xvfb ($error)"
    elif grep -q -F 'free(): invalid pointer' "$out"; then
        echo "glibc's abort inside Wine (free(): invalid pointer)${ended}"
    fi
}

run "$@"
[ "$status" = 0 ] && exit 0
fault="$(flake)"
[ -n "$fault" ] || exit "$status"
platform="$("$wine_run" "$version_exe" 2>/dev/null | tr -d '\r')"
case "$platform" in
    wine-8.0*) ;;
    *) echo "platform_flake.sh: $fault, a fault that Wine 8.0 has, but on $platform, where it is not a known flake: not retried"
       exit "$status" ;;
esac
# Up to two runs more: in one run of the whole suite the heap abort struck the
# first run and its retry both, in different cases. Each is said.
for again in 1 2; do
    echo "PLATFORM FLAKE RETRY $(basename "$prog" .exe) on $platform: $fault, exit status $status: run once more ($again of 2)"
    run "$@"
    [ "$status" = 0 ] && exit 0
    fault="$(flake)"
    [ -n "$fault" ] || exit "$status"
done
exit "$status"
