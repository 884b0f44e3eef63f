#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh FOLDER [extra cmake arguments].
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_WERROR=ON "$@"
cmake --build "$here/$dir" -j "$(nproc)"
