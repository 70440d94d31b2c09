#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and tests with (with their
# recommended packages: Wine draws its dialogs with the fonts and X libraries it
# recommends, and the end-to-end tests were made that way). Quick when
# everything is already there.
set -euo pipefail
packages=(
  cmake make g++ pkg-config zip
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libpcre2-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 wine32:i386 xvfb x11-utils xdotool imagemagick python3 unzip
  lintian desktop-file-utils libglib2.0-bin
  clang libclang-rt-14-dev
  libfltk1.3-dev libxcursor-dev libxinerama-dev libxft-dev libfontconfig-dev fonts-liberation mpv vlc-bin vlc-plugin-base ffmpeg strace
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# The zip ships the 32-bit program; Debian's 32-bit Wine runs it.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
