# Marks of known platform faults for the tests that are scripts, as
# PlatformFaults.h has them for the test programs: sourced by a script that
# counts its failed checks in $failures with fail(), which this file defines
# (over the script's own, if it has one).
#
#   platform_faults_init WINE_RUN PLATFORM_VERSION_EXE
#   marked FAULT SIGNATURE CHECK...
#
# FAULT is one of the faults of tools/moviehost/platform-faults.txt, named as
# in docs/platform-notes.md ("none": no mark). marked runs CHECK (a command
# that calls fail) under the fault's mark: anywhere but the releases the fault
# was measured on it runs as it stands. On those, when CHECK failed and
# SIGNATURE (a shell command line: the fault's own behaviour shows) holds,
# its failures do not count, and one line "KNOWN PLATFORM FAULT" says so; when
# SIGNATURE does not hold, they count as ours; when CHECK passed, that is a
# failure too ("passed unexpectedly": the platform changed, the mark must go),
# but for a fault measured to show in some runs only (fault_some_runs), where
# a line "PLATFORM FAULT NOT SEEN" says so and the test goes on.
# A failure met under a mark in force says so on its own line, "FAIL (marked
# FAULT ...)": the line after the check says whether it was the platform's.

# step WORDS: the step the test begins, on a line of its own with the time
# since the test began, so that a test ended by its timeout shows where it was
steps_began=$(date +%s)
# (printf, not echo: sh's echo takes the backslashes of Windows paths, \b
# and \t in Z:\work\build\tests, for escapes)
step() { printf 'step: %s (%s s into the test)\n' "$*" "$(($(date +%s) - steps_began))"; }

marked_fault=""
fail() {
    if [ -n "$marked_fault" ]; then
        printf '%s\n' "FAIL (marked $marked_fault, a known platform fault of $platform_version: the platform's if its behaviour shows, said after the check): $*"
    else
        printf 'FAIL: %s\n' "$*"
    fi
    failures=$((failures + 1))
}

platform_faults_init() {  # WINE_RUN PLATFORM_VERSION_EXE
    platform_version="$("$1" "$2" 2>/dev/null | tr -d '\r' || true)"
    [ -n "$platform_version" ] || platform_version=unknown
}

# The faults, their releases and words are those of the one table that
# moviehost and the test programs read (tools/moviehost/platform-faults.txt),
# read through platform_fault.py.
# (beside the test script that sources this, unless it says where)
platform_fault_py="${platform_fault_py:-$(dirname "$0")/platform_fault.py}"

# fault_platform FAULT: the release the fault was measured on (its first)
fault_platform() {
    [ "$1" = none ] && { echo none; return; }
    python3 "$platform_fault_py" field "$1" releases | sed 's/ .*//' || echo none
}

# fault_in_force FAULT: the fault was measured on this platform's release
fault_in_force() {
    [ "$1" != none ] && python3 "$platform_fault_py" measured "$1" "${platform_version:-unknown}"
}

fault_what() {
    python3 "$platform_fault_py" field "$1" words
}

# fault_some_runs FAULT: measured to show in some runs only
fault_some_runs() {
    [ "$(python3 "$platform_fault_py" field "$1" kind)" != steady ]
}

marked() {  # FAULT SIGNATURE CHECK...
    fault="$1"; signature="$2"; shift 2
    if ! fault_in_force "$fault"; then
        "$@"
        return
    fi
    marked_before=$failures
    marked_fault="$fault"
    "$@"
    marked_fault=""
    marked_failed=$((failures - marked_before))
    if [ "$marked_failed" = 0 ] && fault_some_runs "$fault"; then
        printf '%s\n' "PLATFORM FAULT NOT SEEN $platform_version $fault in $(basename "$0"): $(fault_what "$fault"): every marked check passed in this run (the fault shows in some runs only) ($*)"
    elif [ "$marked_failed" = 0 ]; then
        fail "marked with the known platform fault $fault of $platform_version ($(fault_what "$fault")), but passed: the platform behaves otherwise now; drop the mark and its note ($*)"
    elif ! eval "$signature"; then
        fail "the check above is marked with the known platform fault $fault of $platform_version, but its behaviour does not show ($signature): its failure is not the platform's"
    else
        failures=$marked_before
        printf '%s\n' "KNOWN PLATFORM FAULT $platform_version $fault in $(basename "$0"): $(fault_what "$fault") (met by: $*; the $marked_failed marked failure line(s) above are the platform's)"
    fi
}

# watch_start EXE FILE: until watch_stop FILE, the backtraces of the Wine
# prefix's processes (winedbg's "bt all") added to FILE whenever a player of
# EXE (EXE check --child) has lived 60 s, every 20 s at most: what a hung
# player was doing, the signature of a fault that hangs one
# (wine-preroll-hang). Every look is kept: one taken as the hung player was
# being stopped shows it no more. The prefix is MOVIE_WINEPREFIX, or the one
# beside EXE's folder.
watch_start() {  # EXE FILE
    rm -f "$2" "$2.stop"
    watch_players "$1" "$2" &
    watcher=$!
}
watch_stop() {  # FILE
    touch "$1.stop"
    wait "$watcher"
}
old_player() {  # EXE: a player of EXE has lived 60 s
    winexe="$(printf 'Z:%s' "$1" | tr '/' '\\')"
    for p in /proc/[0-9]*; do
        case "$({ tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null)" in
            *"$winexe"*" check --child "*)
                age="$(ps -o etimes= -p "${p#/proc/}" 2>/dev/null | tr -d ' ')"
                [ "${age:-0}" -lt 60 ] || return 0 ;;
        esac
    done
    return 1
}
watch_players() {  # EXE FILE
    watched_prefix="${MOVIE_WINEPREFIX:-$(cd "$(dirname "$1")/.." && pwd)/wineprefix}"
    last=0
    while [ ! -e "$2.stop" ]; do
        if [ $(($(date +%s) - last)) -ge 20 ] && old_player "$1"; then
            at="$(date +%T)"
            sh "$(dirname "$platform_fault_py")/prefix_backtraces.sh" "$watched_prefix" "$2.look"
            { printf '== the prefix at %s\n' "$at"; cat "$2.look"; } >>"$2"
            rm -f "$2.look"
            last=$(date +%s)
        fi
        sleep 2
    done
}
