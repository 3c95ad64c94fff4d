#!/bin/sh
# moviehost on Linux: installs what is missing, builds the Windows preset, and
# runs build/windows/bin/moviehost.exe under Wine (in Xvfb when there is no
# display), with Linux paths turned into the Windows paths Wine knows (Z:\...).
# The Xvfb it starts holds the windows of check --jobs N side by side.
#
#   tools/moviehost.sh [--screenshot FILE.png] [--timeout S] [--] [FILE]
#   tools/moviehost.sh check [--screenshot DIR] [--report DIR] [--json] [--quick]
#                      [--game-dir DIR] [--timeout S] [--jobs N] [--] FILE...
#   tools/moviehost.sh list [--json] [--] [FILE]
#   tools/moviehost.sh --help
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$root/build/windows/bin/moviehost.exe"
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
    cat <<'EOF'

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
of --screenshot, --report and --game-dir. With --game-dir the files are
relative to that folder, as the game passes them, and go on as given, with
'/' turned into '\'. The exit status is 3 when moviehost cannot be built.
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
# once, and whether --game-dir is given decides how every file is passed.
game_dir=0
help=0
options=1
jobs=1
previous=""
for arg in "$@"; do
    [ -n "$arg" ] || usage_error "an empty argument names no file or option"
    if [ $options = 1 ]; then
        # a value the program refuses is its to say
        if [ "$previous" = --jobs ]; then
            case "$arg" in
                *[!0-9]*) ;;
                ????*) jobs=0 ;;
                *) jobs="$(printf '%s' "$arg" | sed 's/^0*//')"; jobs="${jobs:-0}" ;;
            esac
        fi
        case "$arg" in
            --) options=0 ;;
            --game-dir) game_dir=1 ;;
            --help|-h) help=1 ;;
        esac
    fi
    previous="$arg"
done

# Rebuild the argument list with paths converted. Only the first argument can
# be the command, as the program reads it; after "--" everything is a file.
n=$#
i=0
options=1
value=""  # what the previous option expects: path, or plain
while [ $i -lt $n ]; do
    arg="$1"; shift; i=$((i + 1))
    if [ -n "$value" ]; then
        if [ "$value" = path ]; then set -- "$@" "$(windows_path "$arg")"; else set -- "$@" "$arg"; fi
        value=""
        continue
    fi
    if [ $i = 1 ]; then
        case "$arg" in
            check|list|play) set -- "$@" "$arg"; continue ;;
        esac
    fi
    if [ $options = 1 ]; then
        case "$arg" in
            --) options=0; set -- "$@" "$arg"; continue ;;
            --screenshot|--report|--game-dir) value=path; set -- "$@" "$arg"; continue ;;
            --timeout|--jobs) value=plain; set -- "$@" "$arg"; continue ;;
            -?*) set -- "$@" "$arg"; continue ;;
        esac
    fi
    if [ $game_dir = 1 ]; then
        set -- "$@" "$(printf '%s' "$arg" | tr '/' '\\')"
    else
        set -- "$@" "$(windows_path "$arg")"
    fi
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
