#!/bin/sh
# Runs a test program once more when, and only when, it met a named flake of
# the platform, and says so:
#
#   platform_flake.sh [--hang FAULT] WINE_RUN PLATFORM_VERSION_EXE PROGRAM.exe [ARGS...]
#
# The flakes are the faults of kind "flake" in the table of known platform
# faults (tools/moviehost/platform-faults.txt, read through platform_fault.py):
# both of Wine 8.0 and both seen in D3DHostTest, an X error of Wine's own in
# its MIT-SHM image path under Xvfb (wine-8.0-x-error, about one full run in
# five) and glibc's abort inside Wine with a full-screen device presenting
# while a movie plays (wine-8.0-heap-abort), after which the process hangs in
# its own crash handling ("starting debugger...") instead of ending: it is
# ended here once it has hung for a while after that line, not at ctest's
# timeout.
# A failure whose output shows one of them, on a release the table has it on,
# is retried, at most twice; the line "PLATFORM FLAKE RETRY" names the test,
# the platform and the fault, and the run's summary lists it. Any other
# failure, and any failure on another platform, stands.
# With --hang FAULT the program may also meet a fault of the table that hangs
# it inside the platform (wine-preroll-hang: RenderFile that never returns),
# which no check of its own can see: once it has printed nothing for
# hang_silence seconds, the backtraces of its Wine prefix's processes
# (winedbg's "bt all") are taken. Where the fault's signature is in them, and
# still is, with no new output, hang_again seconds later, the program is
# ended: on a release the fault was measured on, that is the platform's flake
# and it runs once more, said as above; elsewhere its failure stands. Without
# the signature the backtraces are printed and the program goes on, to its
# end or to ctest's timeout: a slow run is not a hang.
set -u
hang_fault=""
if [ "$1" = --hang ]; then hang_fault="$2"; shift 2; fi
wine_run="$1"; version_exe="$2"; prog="$3"; shift 3
out="$(mktemp)"
trap 'rm -f "$out" "$out.notes" "$out.bt"' EXIT
# (the two waits are settings only for the scripts' own test)
hang_silence="${MOVIE_HANG_SILENCE:-90}"
hang_again="${MOVIE_HANG_AGAIN:-30}"
prefix="${MOVIE_WINEPREFIX:-$(cd "$(dirname "$prog")/.." && pwd)/wineprefix}"
faults="$(dirname "$0")/platform_fault.py"
# how long a process may go on after glibc's abort before it counts as hung
abort_grace=30
aborts="$(python3 "$faults" field wine-8.0-heap-abort signature)"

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
    hung=""
    : >"$out.notes"
    size=-1; still_since=$(date +%s); looked_at=""
    while kill -0 "$pid" 2>/dev/null; do
        if [ -n "$hang_fault" ] && watch_hang; then
            kill -KILL "-$pid" 2>/dev/null || true
            break
        fi
        if [ -z "$aborted_at" ] && grep -q -E "$aborts" "$out"; then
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
    cat "$out" "$out.notes"
    [ -z "$ended" ] || printf '%s\n' "platform_flake.sh: $(basename "$prog" .exe) aborted in the platform's heap$ended"
}

# backtraces FILE: what every thread of the prefix's processes is doing
backtraces() {
    sh "$(dirname "$0")/prefix_backtraces.sh" "$prefix" "$1"
}
# watch_hang: called every second while the program runs; true once it has
# hung in the platform (hung: the fault, and the backtrace's line)
watch_hang() {
    now=$(date +%s)
    new_size=$(wc -c <"$out")
    if [ "$new_size" != "$size" ]; then
        size=$new_size; still_since=$now; looked_at=""
        return 1
    fi
    [ $((now - still_since)) -ge "$hang_silence" ] || return 1
    if [ -z "$looked_at" ]; then
        backtraces "$out.bt"
        looked_at=$(date +%s)
        [ "$(wc -c <"$out")" = "$size" ] || return 1
        if ! grep -qE "$hang_signature" "$out.bt"; then
            {
                printf '%s\n' "platform_flake.sh: $(basename "$prog" .exe) has printed nothing for $((looked_at - still_since)) s; the threads of its prefix, without the signature of $hang_fault:"
                cat "$out.bt"
            } >>"$out.notes"
            looked_at=never
        fi
        return 1
    fi
    [ "$looked_at" != never ] && [ $((now - looked_at)) -ge "$hang_again" ] || return 1
    backtraces "$out.bt"
    if [ "$(wc -c <"$out")" != "$size" ] || ! grep -qE "$hang_signature" "$out.bt"; then
        looked_at=never
        return 1
    fi
    hung="$(grep -m1 -E "$hang_signature" "$out.bt" | sed 's/^ *//')"
    printf '%s\n' "platform_flake.sh: $(basename "$prog" .exe) has printed nothing for $(($(date +%s) - still_since)) s, hung in the platform: its backtraces, taken twice $hang_again s apart, show the signature of $hang_fault: $hung: ended" >>"$out.notes"
    return 0
}
[ -z "$hang_fault" ] || hang_signature="$(python3 "$faults" field "$hang_fault" signature)"

# the flake of this platform the output shows, "NAME (what it printed)", or
# nothing
flake() {
    if [ -n "$hung" ]; then
        python3 "$faults" measured "$hang_fault" "$1" || return 0
        printf '%s\n' "$hang_fault, $(python3 "$faults" field "$hang_fault" words) ($hung)"
        return 0
    fi
    found="$(python3 "$faults" found "$1" "$out" flake)" || return 0
    name="$(printf '%s\n' "$found" | sed -n 1p)"
    said="$(printf '%s\n' "$found" | sed -n 2p)"
    if [ "$name" = wine-8.0-x-error ]; then
        # Wine's own X error is a BadShmSeg, or a BadValue in the request
        # X_ShmPutImage (the lines after the error name the request)
        error="$(grep -A3 -E '^X Error of failed request: +(BadValue|BadShmSeg)' "$out" | awk '
            /^X Error of failed request: +BadShmSeg/ { sub(/^X Error of failed request: +/, ""); print; exit }
            /^X Error of failed request:/ { sub(/^X Error of failed request: +/, ""); e = $0 }
            /Minor opcode of failed request:.*X_ShmPutImage/ { print e ", X_ShmPutImage"; exit }' || true)"
        [ -n "$error" ] || return 0
        said="$error"
    fi
    printf '%s\n' "$name, $(python3 "$faults" field "$name" words) ($said)${ended}"
}

run "$@"
[ "$status" = 0 ] && exit 0
platform="$("$wine_run" "$version_exe" 2>/dev/null | tr -d '\r')"
fault="$(flake "$platform")"
if [ -z "$fault" ]; then
    # a flake of another release: said, not retried
    other="$(python3 "$faults" found any "$out" flake | sed -n 1p)" || true
    [ -z "$hung" ] || printf '%s\n' "platform_flake.sh: $hang_fault was not measured on $platform: not retried, the hang stands"
    [ -n "$other" ] && ! python3 "$faults" measured "$other" "$platform" && printf '%s\n' "platform_flake.sh: the output shows $other, a flake of $(python3 "$faults" field "$other" releases), but on $platform, where it is not a known flake: not retried"
    exit "$status"
fi
# Up to two runs more: in one run of the whole suite the heap abort struck the
# first run and its retry both, in different cases. Each is said.
for again in 1 2; do
    printf '%s\n' "PLATFORM FLAKE RETRY $(basename "$prog" .exe) on $platform: $fault, exit status $status: run once more ($again of 2)"
    run "$@"
    [ "$status" = 0 ] && exit 0
    fault="$(flake "$platform")"
    [ -n "$fault" ] || exit "$status"
done
exit "$status"
