#!/usr/bin/env bash
# Installs every Debian package that building, running and testing VelorinMenu needs;
# `install-deps.sh run` leaves out what only the tests use and that running the menu does not
# (Wine and the Windows tools, about 1 GB). Skips apt-get when everything is there already, so
# a second run is quick and offline.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev libcurl4-openssl-dev libsndfile1-dev libpulse-dev fonts-liberation
  googletest libgtest-dev libbenchmark-dev
  xvfb openbox xdotool x11-utils imagemagick pulseaudio desktop-file-utils python3 openssl
  locales
  pulseaudio-utils
  libxcb1-dev libx11-dev libxext-dev
  x11-xserver-utils
  curl
  clang libclang-rt-14-dev
  nginx
  appstream dpkg-dev file
)
if [ "${1:-}" != run ]; then
  packages+=(
    # The end-to-end Wine test: 64-bit Wine only (wine32:i386 breaks wine on machines that run
    # no 32-bit code), NSIS for a real installer, mingw-w64 for a stand-in Windows program.
    wine wine64 nsis g++-mingw-w64-x86-64-posix
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
