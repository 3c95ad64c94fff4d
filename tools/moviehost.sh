#!/bin/sh
# moviehost on Linux: installs what is missing, builds the Windows preset, and
# runs build/windows/bin/moviehost.exe under Wine (in Xvfb when there is no
# display), with Linux paths turned into the Windows paths Wine knows (Z:\...).
# The Xvfb it starts holds the windows of check --jobs N side by side.
#
#   tools/moviehost.sh [COMMAND] [OPTION...] [--] [FILE...]
#   tools/moviehost.sh --help
#
# The commands and options are the program's: which arguments are paths it
# says itself (moviehost.exe --argument-table), once a build.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$root/build/windows/bin/moviehost.exe"
arguments="$root/build/windows/bin/moviehost-arguments.txt"  # what the exe said of its arguments
prefix="${MOVIE_WINEPREFIX:-$root/build/windows/wineprefix}"
log=""

# What the wrapper itself says goes to stderr: stdout is the program's, and
# --json output must stay clean for a pipe.
say() { echo "moviehost: $*" >&2; }

usage_error() {
    say "$1"
    echo "run '$0 --help' for the options" >&2
    exit 2
}

environment_help() {
    # the options that take a path, from the program's own table
    paths="$(printf '%s\n' "$table" | awk '($3 == "path" || $3 == "base") && $2 != "operands" { print $2 }' | sort -u | paste -sd ' ')"
    cat <<'EOF' | sed "s|PATH_OPTIONS|$paths|"

tools/moviehost.sh, the Linux wrapper, runs moviehost.exe under Wine. It reads:
  MOVIEHOST_NO_BUILD      set: neither install packages nor build; run the
                          moviehost.exe that build/windows already holds
  MOVIEHOST_PLATFORM_LOG  set: show Wine's own messages on stderr (no sound
                          card, GStreamer, the X server), which are held back
  MOVIE_WINEPREFIX        the Wine prefix (default build/windows/wineprefix)
  DISPLAY                 the X display, used as it is; without one, an Xvfb
                          server is started, large enough for the windows of
                          check --jobs N side by side
  WINEDEBUG               Wine's debug channels (default -all)
  WINEDLLOVERRIDES        Wine's DLL overrides (default mscoree,mshtml=, so that
                          Wine asks to install nothing)
Linux paths are passed as Windows paths (Z:\...): the files, and the values
of the options that take a path, as the program says:
  PATH_OPTIONS
With --game-dir the files are relative to that folder, as the game passes
them, and go on as given, with '/' turned into '\'. The exit status is 3
when moviehost cannot be built.
EOF
}

windows_path() {
    case "$1" in
        /*) p="$1" ;;
        *) p="$(pwd)/$1" ;;
    esac
    printf 'Z:%s' "$p" | tr '/' '\\'
}

# First look at the arguments, before anything is built: usage errors come at
# once.
for arg in "$@"; do
    [ -n "$arg" ] || usage_error "an empty argument names no file or option"
done

if [ -z "${MOVIEHOST_NO_BUILD:-}" ]; then
    # says what it installs and how long that takes; nothing once all is there
    "$root/tools/setup.sh" --quiet >&2
    log="$(mktemp)"
    trap 'rm -f "$log"' EXIT
    if [ ! -f "$root/build/windows/CMakeCache.txt" ]; then
        # 24 s on 15 cores, 3 to 4 minutes on 2
        say "building moviehost, once: the Windows build of the module and the program (about half a minute with 8 cores or more, a few minutes with 2)"
        if ! (cd "$root" && cmake --preset windows) >"$log" 2>&1; then
            cat "$log" >&2
            say "the Windows build could not be set up: CMake's messages are above"
            exit 3
        fi
    elif ! cmake --build "$root/build/windows" --target moviehost -- -n 2>/dev/null | grep -q 'no work to do'; then
        say "building moviehost"
    fi
    if ! cmake --build "$root/build/windows" --target moviehost >"$log" 2>&1; then
        # the compiler's errors, as the build printed them
        grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
        say "the build of moviehost failed: the compiler's messages are above"
        exit 3
    fi
fi
if [ ! -f "$exe" ]; then
    say "$exe is not built (MOVIEHOST_NO_BUILD is set)"
    exit 3
fi
if [ ! -f "$prefix/.movie-ready" ]; then
    # made here, apart from the first run, so that what follows is said as it
    # happens: Wine 8 set itself up in about 10 s, Wine 10 in up to a minute
    say "making the Wine prefix in $prefix, once: Wine sets itself up (10 s to a minute)"
    made=$(date +%s)
    MOVIE_WINEPREFIX="$prefix" "$root/cmake/wine-run" --prefix-only "$exe" >/dev/null 2>&1 || true
    say "the Wine prefix took $(($(date +%s) - made)) s; now the platform's own check, before the first movie: what this platform does with a movie whose picture is known (a few seconds)"
fi

# Which arguments of which command are paths: the program's table, "COMMAND
# ARGUMENT KIND" a line (KIND switch, text, path or base; ARGUMENT an option
# or "operands"), asked once a build and kept beside it. Lines of anything
# else on its output (Wine's) are left out.
if [ ! -s "$arguments" ] || [ "$exe" -nt "$arguments" ]; then
    asked="$(mktemp)"
    "$root/cmake/wine-run" "$exe" --argument-table 2>/dev/null | tr -d '\r' |
        grep -E '^[a-z]+ [^ ]+ (switch|text|path|base)$' >"$asked" || true
    if ! grep -q ' operands ' "$asked"; then
        rm -f "$asked"
        say "$exe did not say which of its arguments are paths (moviehost.exe --argument-table)"
        exit 3
    fi
    table="$(cat "$asked")"
    # a run at the same time may have asked too: the file is whole either
    # way; a build folder that cannot be written to is asked again next time
    chmod 644 "$asked"
    mv -f "$asked" "$arguments" 2>/dev/null || rm -f "$asked"
else
    table="$(cat "$arguments")"
fi
nl='
'
# kind COMMAND ARGUMENT: what the table says ARGUMENT of COMMAND is, or ""
kind() {
    for k in switch text path base; do
        case "$nl$table$nl" in *"$nl$1 $2 $k$nl"*) printf '%s' "$k"; return ;; esac
    done
}

# --jobs' value as the Xvfb's size needs it: a value the program refuses is
# its to say, and gets no Xvfb of its own size
jobs_of() {
    case "$1" in
        # as many as the program's --jobs auto can choose: the cores over 1.5
        auto) jobs=$(($(nproc) * 2 / 3)); [ "$jobs" -ge 1 ] || jobs=1; [ "$jobs" -le 64 ] || jobs=64 ;;
        *[!0-9]*|'') jobs=0 ;;
        ????*) jobs=0 ;;
        *) jobs="$(printf '%s' "$1" | sed 's/^0*//')"; jobs="${jobs:-0}" ;;
    esac
}

# Only the first argument can be the command, as the program reads it; after
# "--" everything is an operand. A first pass finds what decides how the
# operands go (a folder they are relative to) and the help; a second
# rebuilds the list with the paths turned into Windows paths.
command=play
case "$nl$table" in *"$nl${1:-} operands "*) command="$1" ;; esac
for pass in look rebuild; do
    n=$#
    i=0
    options=1
    value=""  # the kind of value the previous option expects
    [ $pass = look ] && { base=0; help=0; jobs=1; }
    while [ $i -lt $n ]; do
        arg="$1"; shift; i=$((i + 1))
        out="$arg"
        if [ -n "$value" ]; then
            case "$value" in path|base) out="$(windows_path "$arg")" ;; esac
            [ "$name" = --jobs ] && jobs_of "$arg"
            value=""
        elif [ $i = 1 ] && [ "$arg" = "$command" ]; then
            :
        elif [ $options = 1 ] && [ "$arg" = -- ]; then
            options=0
        elif [ $options = 1 ] && [ "${arg#-?}" != "$arg" ]; then
            # an option; --opt=value carries its value
            name="${arg%%=*}"
            k="$(kind "$command" "$name")"
            if [ "$name" != "$arg" ] && [ "${name#--}" != "$name" ]; then
                given="${arg#*=}"
                case "$k" in path|base) [ -z "$given" ] || out="$name=$(windows_path "$given")" ;; esac
                [ "$name" = --jobs ] && jobs_of "$given"
            else
                case "$k" in text|path|base) value="$k" ;; esac
            fi
            [ "$k" = base ] && base=1
            case "$name" in --help|-h) help=1 ;; esac
        else
            case "$(kind "$command" operands)" in
                path)
                    # relative to the game's folder, as the game passes them
                    if [ $base = 1 ]; then
                        out="$(printf '%s' "$arg" | tr '/' '\\')"
                    else
                        out="$(windows_path "$arg")"
                    fi
                    ;;
            esac
        fi
        if [ $pass = look ]; then set -- "$@" "$arg"; else set -- "$@" "$out"; fi
    done
done

# An Xvfb of our own holds the N windows of --jobs N side by side, in
# columns and rows as near square as they go: a window of 1024x768 has a frame
# of about 1030x793 under Wine, and a little room is left for another theme.
if [ -z "${DISPLAY:-}" ] && [ "$jobs" -gt 1 ] && [ "$jobs" -le 64 ]; then
    columns=1
    while [ $((columns * columns)) -lt "$jobs" ]; do columns=$((columns + 1)); done
    rows=$(((jobs + columns - 1) / columns))
    width=$((columns * 1060)); [ $width -ge 1280 ] || width=1280
    height=$((rows * 820)); [ $height -ge 1024 ] || height=1024
    export MOVIE_XVFB_SIZE="${width}x$height"
fi

# The platform's own chatter on stderr (no sound card, GStreamer's complaints
# about files it cannot read, the X server going away) says nothing to the
# person checking a movie: it is held back unless MOVIEHOST_PLATFORM_LOG is set.
status=0
if [ -n "${MOVIEHOST_PLATFORM_LOG:-}" ]; then
    "$root/cmake/wine-run" "$exe" "$@" || status=$?
else
    errors="$(mktemp)"
    trap 'rm -f "$errors" ${log:+"$log"}' EXIT
    "$root/cmake/wine-run" "$exe" "$@" 2>"$errors" || status=$?
    grep -vE '^[[:space:]]*$|ALSA|alsa|GStreamer-CRITICAL|^X connection to|^\(wine:[0-9]+\)' "$errors" >&2 || true
fi
if [ $help = 1 ] && [ $status = 0 ]; then environment_help; fi
exit $status
