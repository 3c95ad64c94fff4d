#!/bin/sh
# A few movies of the test corpus checked idle and again beside busy
# processes at twice the cores (tools/load-check): every verdict under load is
# the idle one or "not judged".
#   load_check_test.sh SOURCE_DIR WORK_DIR MEDIA_DIR
# The harness must always run whole: a file without its row, a status that
# is neither 0 nor 1, is a failure. A verdict that changed under load is a
# failure only with MOVIE_LOAD_CHECK_HOLD=ON (the CMake option of that name):
# until the check can say "not judged" of a file it could not judge, it is
# said on a PENDING line that tools/test-all counts, and the test passes.
set -u
src="$1"; work="$2"; media="$3"
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }
rm -rf "$work"; mkdir -p "$work"

# short movies of three verdicts, the shortest that the issue saw turn into
# "does not play" under load among them
set -- "$media/quarters.mp4" "$media/check-image.mp4" "$media/check-cut.avi" "$media/check-fade.mp4"
echo "step: tools/load-check --loads 2 over $# files ($(nproc) cores)"
status=0
python3 "$src/tools/load-check" --no-build --loads 2 --seconds 400 --out "$work" --table "$work/table.md" -- "$@" \
    >"$work/out" 2>"$work/err" || status=$?
cat "$work/out" "$work/err"
case "$status" in
    0|1) ;;
    *) fail "load-check ended with status $status, not 0 or 1: the harness did not run whole" ;;
esac
for f in "$@"; do
    name="$(basename "$f")"
    grep -q "^| $name | " "$work/table.md" 2>/dev/null || fail "no row of $name in the table"
done
grep -q "^| held, not judged, changed | | [0-9]*, [0-9]*, [0-9]* |$" "$work/table.md" 2>/dev/null ||
    fail "no count of held, not judged and changed verdicts in the table"
if [ "$status" = 1 ]; then
    changed="$(grep '^load-check: at 2x the cores, ' "$work/err" | sed 's/^load-check: at 2x the cores, //' | paste -sd ';' -)"
    [ -n "$changed" ] || fail "load-check's status is 1 but it names no changed verdict"
    if [ "${MOVIE_LOAD_CHECK_HOLD:-OFF}" = ON ]; then
        fail "verdicts changed beside a load of twice the cores: $changed"
    else
        echo "PENDING LoadCheckTest: verdicts changed beside a load of twice the cores, held to the idle ones once MOVIE_LOAD_CHECK_HOLD is ON: $changed"
    fi
fi
[ "$failures" = 0 ] && echo "load check: all checks passed"
exit "$failures"
