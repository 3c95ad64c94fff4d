# Sourced by the tests that run Windows programs: a program that Wine ended
# with SIGKILL as it was ending, everything done and said.
#
#   wine_exit_killed STATUS SIGNATURE WHAT
#
# On a loaded machine (the whole suite at once beside a load of twice the
# cores) Wine has ended programs with SIGKILL after their last word: a test
# program after gtest's "[  PASSED  ]", a host after its last line; the exit
# status is then 137 where the program returned 0. True, with a line "KNOWN
# PLATFORM FAULT ... wine-exit-kill" that says so, when STATUS is 137 and
# SIGNATURE (a shell command line: the program's output is whole) holds; the
# caller then judges the program by its output alone. False otherwise: the
# status stands. The releases it is measured on and its words are the table's
# (tools/moviehost/platform-faults.txt: every Wine, seen with 8.0 and 10.0); a
# fault of some runs only, so nothing is said where it did not show.
wine_exit_faults="$(dirname "$0")/platform_fault.py"
wine_exit_killed() {  # STATUS SIGNATURE WHAT
    [ "$1" = 137 ] || return 1
    eval "$2" || return 1
    wine_version="$(wine --version 2>/dev/null | sed 's/ .*//')"
    python3 "$wine_exit_faults" measured wine-exit-kill "${wine_version:-wine}" || return 1
    echo "KNOWN PLATFORM FAULT ${wine_version:-wine} wine-exit-kill in $3: $(python3 "$wine_exit_faults" field wine-exit-kill words); judged by its output"
}
