#!/bin/sh
# Runs a gtest program under Wine and passes its exit status on, but for one
# known fault of the platform (wine_exit.sh): Wine ending the program with
# SIGKILL once every test had passed and gtest had said so.
#
#   gtest_run.sh WINE_RUN PROGRAM.exe [ARGS...]
set -u
wine_run="$1"; prog="$2"; shift 2
. "$(dirname "$0")/wine_exit.sh"
out="$(mktemp)"
trap 'rm -f "$out" "$out.status"' EXIT
# as it comes (a test that ctest ends at its timeout shows how far it got),
# and kept for the verdict below
{ status=0; "$wine_run" "$prog" "$@" 2>&1 || status=$?; echo "$status" >"$out.status"; } | tee "$out"
status="$(cat "$out.status")"
[ "$status" != 0 ] || exit 0
whole="grep -q '^\[  PASSED  \] ' '$out' && ! grep -q '^\[  FAILED  \]' '$out'"
wine_exit_killed "$status" "$whole" "$(basename "$prog" .exe)" && exit 0
exit "$status"
