#!/usr/bin/env bash
# Builds the Debian package from a Release build, installs it on this machine with apt-get and
# runs the installed-menu test against that install (/usr): the menu started by its launcher's
# command finds its languages and sounds, and "start at logon" names the installed program.
# The package stays installed afterwards.
#   check-package.sh [build folder, default build-package]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/${1:-build-package}"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    echo "check-package.sh: installing the package needs root, and sudo is not there" >&2
    exit 1
  fi
fi

# Only the program and the test are built; the package's install must not build everything.
# -O2 as Debian builds its packages.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DVM_WERROR=ON -DVM_BUILD_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target VelorinMenu package_x11_tests
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$build/packages")
deb=$(ls "$build"/packages/velorinmenu_*.deb)

# --reinstall: a package of the same version already installed is replaced by this build.
echo "=== installing $(basename "$deb") ==="
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall "$deb"

echo "=== the installed menu (/usr) ==="
VM_INSTALLED_PREFIX=/usr "$build/bin/package_x11_tests"
