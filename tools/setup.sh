#!/bin/sh
# Installs everything the two builds and their tests need on a Debian 12 or 13
# machine, bare or not: the compilers, CMake with ctest and cpack, Ninja, Python,
# ffmpeg, the JSON library nlohmann/json, Wine and its i386 packages, and
# Chromium, in which the test of moviehost's HTML report (MoviehostTest) looks
# at the page.
# Safe to run again: packages already present are left as they are.
set -eu

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

# cmake brings ctest and cpack; stress-ng makes the busy processes of
# tools/load-check (the same name on Debian 12 and 13).
NATIVE_PKGS="cmake ninja-build g++ clang llvm lld googletest nlohmann-json3-dev python3 python3-junitparser ffmpeg xvfb xauth chromium stress-ng"
MINGW_PKGS="g++-mingw-w64-i686 mingw-w64-i686-dev"
WINE_PKGS="wine wine32:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libegl1:i386 \
gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 gstreamer1.0-libav:i386"

# clang's sanitizer runtime comes in a package named for clang's major version
# (libclang-rt-14-dev on Debian 12, libclang-rt-19-dev on Debian 13): the one
# of the clang that the release's clang package stands for. Asked of dpkg when
# clang is installed, else of apt, whose lists must then be read first.
clang_rt_installed() {
    dpkg-query -W -f='${Depends}\n' clang 2>/dev/null | tr ',' '\n' |
        sed -n 's/^ *clang-\([0-9][0-9]*\)\( .*\)\{0,1\}$/libclang-rt-\1-dev/p' | head -n 1
}
clang_rt_offered() {
    apt-cache depends clang 2>/dev/null |
        sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/libclang-rt-\1-dev/p' | head -n 1
}

# --quiet: say nothing when every package is there (the moviehost wrapper runs
# this on every start, and should stay quiet after the first)
quiet=0
if [ "${1:-}" = --quiet ]; then quiet=1; fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

clang_rt="$(clang_rt_installed)"
missing=""
missing_wine=""
for p in $NATIVE_PKGS $clang_rt $MINGW_PKGS $WINE_PKGS; do
    if ! installed "$p"; then
        missing="$missing $p"
        case " $WINE_PKGS " in *" $p "*) missing_wine=1 ;; esac
    fi
done

if [ -z "$missing" ]; then
    [ $quiet = 1 ] || echo "setup: every package is installed"
    exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
log="$(mktemp)"
trap 'rm -f "$log" "$log.status"' EXIT

# Runs apt-get with its output in the log and a summary on the screen: how
# much it fetches, then how far it is, a line at each tenth of the packages
# fetched, unpacked and set up, each as it happens. On failure the end of
# apt-get's own output says why. The summary is read by the shell itself: an
# awk would do, but Debian 13's default one (mawk) holds piped input back
# until its buffer fills, and the lines came all at once at the end.
summarise_apt() {
    total=0; fetched=0; unpacked=0; set_up=0; shown_fetched=0; shown_unpacked=0; shown_set_up=0
    while IFS= read -r line; do
        case "$line" in
            [0-9]*" upgraded, "[0-9]*" newly installed"*)
                # "U upgraded, N newly installed, ..."
                upgraded="${line%% upgraded,*}"
                rest="${line#* upgraded, }"
                total=$((upgraded + ${rest%% newly installed*})) ;;
            "Need to get "*" of archives.")
                size="${line#Need to get }"
                echo "setup: downloading $total packages, ${size% of archives.}" ;;
            Get:*)
                fetched=$((fetched + 1))
                if [ "$total" -gt 0 ] && [ $((fetched * 10 / total)) -gt "$shown_fetched" ]; then
                    shown_fetched=$((fetched * 10 / total))
                    echo "setup: $fetched of $total packages fetched"
                fi ;;
            "Unpacking "*)
                unpacked=$((unpacked + 1))
                if [ "$total" -gt 0 ] && [ $((unpacked * 10 / total)) -gt "$shown_unpacked" ]; then
                    shown_unpacked=$((unpacked * 10 / total))
                    echo "setup: $unpacked of $total packages unpacked"
                fi ;;
            "Setting up "*)
                set_up=$((set_up + 1))
                if [ "$total" -gt 0 ] && [ $((set_up * 10 / total)) -gt "$shown_set_up" ]; then
                    shown_set_up=$((set_up * 10 / total))
                    echo "setup: $set_up of $total packages set up"
                fi ;;
        esac
    done
}

run_apt() {
    { status=0; $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o Dpkg::Use-Pty=0 "$@" 2>&1 || status=$?
      echo $status >"$log.status"; } |
        tee "$log" | summarise_apt
    status="$(cat "$log.status")"
    if [ "$status" != 0 ]; then
        tail -n 20 "$log" >&2
        echo "setup: apt-get $1 failed (exit status $status): its messages are above" >&2
        exit 1
    fi
}

# What happens and how long it takes, before it happens: the first start of
# the wrapper on a fresh machine would otherwise sit silent for minutes.
echo "setup: reading the package lists"
run_apt update -q
if [ -z "$clang_rt" ]; then
    clang_rt="$(clang_rt_offered)"
    if [ -z "$clang_rt" ]; then
        echo "setup: apt offers no clang-N package behind clang, so no sanitizer runtime to go with it" >&2
        exit 1
    fi
    installed "$clang_rt" || missing="$missing $clang_rt"
fi
if [ -n "$missing_wine" ]; then
    # a bare machine of 15 cores: Debian 12 fetched 614 MB and set them up in
    # about 3 minutes, Debian 13 828 MB, most of it the download
    echo "setup: installing Wine and its i386 packages, once: 600 to 850 MB on a bare machine, a few minutes"
fi
echo "setup: installing$missing"
run_apt install -y -q --no-install-recommends $missing
echo "setup: done"
