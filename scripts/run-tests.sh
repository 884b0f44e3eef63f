#!/usr/bin/env bash
# Sets everything up and runs every test: packages, build, then the whole suite; then the
# Windows build's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "${VM_BUILD_DIR:-build}" "$@"
cd "$here/${VM_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)"
# The Debian package, built, installed and started from its install (not on the sanitizer pass).
if [ "${VM_NO_PACKAGE:-0}" != 1 ]; then
  bash "$here/scripts/check-package.sh"
fi
# The Windows build, cross-built with mingw-w64, its tests run through Wine (not on the
# sanitizer pass: mingw has no sanitizers).
if [ "${VM_NO_WINDOWS:-0}" != 1 ]; then
  bash "$here/scripts/test-windows.sh" build-win
fi
