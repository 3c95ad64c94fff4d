# Sourced by the tests that run Windows programs: a program that Wine ended
# with SIGKILL, or whose Wine process died of SIGSEGV, as it was ending,
# everything done and said.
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
# A status of 139 (SIGSEGV; the shell prints "Segmentation fault" after the
# last line) is wine-8.0-exit-segv, the same way: seen under Wine 8.0 with
# the suite's tests side by side, after gtest's "[  PASSED  ]" (one run in 30
# of a test program that does nothing at its end but return, beside a load of
# twice the cores). A fault in the program's own code would be a Windows
# exception, which Wine reports and ends with a status of its own.
wine_exit_faults="$(dirname "$0")/platform_fault.py"
wine_exit_killed() {  # STATUS SIGNATURE WHAT
    case "$1" in
        137) wine_exit_fault=wine-exit-kill ;;
        139) wine_exit_fault=wine-8.0-exit-segv ;;
        *) return 1 ;;
    esac
    eval "$2" || return 1
    wine_version="$(wine --version 2>/dev/null | sed 's/ .*//')"
    python3 "$wine_exit_faults" measured "$wine_exit_fault" "${wine_version:-wine}" || return 1
    printf '%s\n' "KNOWN PLATFORM FAULT ${wine_version:-wine} $wine_exit_fault in $3: $(python3 "$wine_exit_faults" field "$wine_exit_fault" words); judged by its output"
}
