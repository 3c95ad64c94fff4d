#!/bin/sh
# Installs everything the two builds and their tests need on a Debian 12 machine.
# Safe to run again: packages already present are left as they are.
set -eu

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

NATIVE_PKGS="cmake ninja-build g++ clang libclang-rt-14-dev googletest python3 ffmpeg xvfb xauth"
MINGW_PKGS="g++-mingw-w64-i686 mingw-w64-i686-dev"
WINE_PKGS="wine wine32:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libegl1:i386 \
gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 gstreamer1.0-libav:i386"

missing=""
for p in $NATIVE_PKGS $MINGW_PKGS $WINE_PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    echo "setup: every package is installed"
    exit 0
fi

echo "setup: installing$missing"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
