#!/usr/bin/env bash
# Sets everything up and runs every test: packages, build, then the whole suite.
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
