#!/usr/bin/env bash
# Builds the Windows setup on Debian, in one command:
#   build-windows.sh [FOLDER]   (FOLDER defaults to build-windows)
# Installs what the cross build needs (mingw-w64, NSIS, and Wine, which the toolchain names as
# its emulator), cross-builds the Release program with mingw-w64, and makes
# VelorinMenu-<version>-setup.exe with makensis (the build's target windows_setup). The
# languages and sounds the setup carries are plain files of the source tree: no host build is
# needed. Prints the setup's path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/${1:-build-windows}"

bash "$here/scripts/install-deps.sh" windows

# Stripped: symbols would make the program several times its size.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVM_WERROR=ON \
  -DVM_BUILD_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/x86_64-w64-mingw32.cmake"
cmake --build "$build" -j "$(nproc)" --target windows_setup

setup=$(ls -t "$build"/VelorinMenu-*-setup.exe | head -n 1)
echo "$setup"
