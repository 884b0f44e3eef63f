#!/usr/bin/env bash
# Cross-builds the Windows test programs with mingw-w64 and runs them through Wine:
#   test-windows.sh [FOLDER] [ctest arguments...]   (FOLDER defaults to build-win)
# Wine gets a private prefix and home inside the build folder, made once and reused, and one
# persistent wineserver for the whole run (a test program then starts in a fraction of a
# second instead of about three). Only that wineserver is ended afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-win}
shift || true
build="$here/$dir"

# Built as scripts/build-windows.sh builds what ships (Release, stripped), so that the setup the
# end-to-end tests install is the one a user gets.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVM_WERROR=ON \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/x86_64-w64-mingw32.cmake"
cmake --build "$build" -j "$(nproc)"

export WINEPREFIX="$build/wine/prefix"
export HOME="$build/wine/home"
export WINEDEBUG=-all
# No desktop integration or Mono/Gecko prompts for a prefix that only runs console tests.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot --init
  wineserver -w
fi

# One left running by an interrupted run serves as well (and is ended below).
wineserver -p || true
trap 'wineserver -k || true' EXIT
# Start Wine's own services once with their output elsewhere: started by a test program they
# would inherit its output pipe, and ctest would wait on them until its timeout.
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure "$@"
