#!/bin/sh
# prefix_backtraces.sh PREFIX FILE: what every thread of the Wine prefix's
# processes is doing (winedbg's "bt all"), written to FILE once it is whole,
# with how long the taking took on its last line.
# winedbg is never cut short. Wine ends every process a debugger is attached
# to when that debugger ends without letting go of it (exit code 0xC0000354,
# STATUS_DEBUGGER_INACTIVE): a limit on "bt all" killed the player it was
# looking at, which then read as a player that crashed. On a loaded machine
# "bt all" of a prefix with players in it takes more than a minute; one that
# never ends is left to the test's own timeout.
prefix="$1"; file="$2"
start=$(date +%s)
WINEPREFIX="$prefix" WINEDEBUG=-all winedbg --command "bt all" >"$file.new" 2>&1 </dev/null
echo "(winedbg's backtraces took $(($(date +%s) - start)) s)" >>"$file.new"
mv -f "$file.new" "$file"
