#!/usr/bin/env bash
# Sets everything up and runs every test: packages, build, the Windows build's tests, then the
# whole suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "${VM_BUILD_DIR:-build}" "$@"
# The Windows build first, cross-built with mingw-w64 with its tests run through Wine, since
# the Wine end-to-end tests of the suite below install the setup it makes (not on the
# sanitizer pass: mingw has no sanitizers; that pass reuses the setup made before it).
if [ "${VM_NO_WINDOWS:-0}" != 1 ]; then
  bash "$here/scripts/test-windows.sh" build-win
  ls "$here"/build-win/VelorinMenu-*-setup.exe >/dev/null
fi
cd "$here/${VM_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)"
# The Debian package, built, installed and started from its install (not on the sanitizer pass).
if [ "${VM_NO_PACKAGE:-0}" != 1 ]; then
  bash "$here/scripts/check-package.sh"
fi
