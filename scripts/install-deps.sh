#!/usr/bin/env bash
# Installs every Debian package that building, running and testing VelorinMenu needs;
# `install-deps.sh run` leaves out what only the tests use and that running the menu does not
# (Wine and the Windows tools, about 1 GB); `install-deps.sh windows` installs only what
# building the Windows setup needs (scripts/build-windows.sh). Skips apt-get when everything is
# there already, so a second run is quick and offline.
set -euo pipefail

windows=(
  # The cross build: mingw-w64, and Wine, which the toolchain names as its emulator (64-bit
  # only: wine32:i386 breaks wine on machines that run no 32-bit code); NSIS for the setup.
  cmake ninja-build wine wine64 nsis g++-mingw-w64-x86-64-posix
)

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
  # A screen reader's view in the tests: the accessibility bus and its python library.
  at-spi2-core python3-pyatspi dbus-daemon
  # The desktops the tests start: compositors, window managers, panels, and Wayland
  # compositors with their XWayland.
  picom xcompmgr icewm i3-wm tint2 mutter kwin-wayland sway xwayland
)
if [ "${1:-}" = windows ]; then
  packages=("${windows[@]}")
elif [ "${1:-}" != run ]; then
  # The Wine tests: a real NSIS installer and setup, stand-in Windows programs, and the
  # Windows build's own tests.
  packages+=("${windows[@]}")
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
