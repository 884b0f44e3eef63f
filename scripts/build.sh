#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh FOLDER [extra cmake arguments].
# VM_TARGETS (names separated by spaces) builds only those targets instead of everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_WERROR=ON "$@"
targets=()
[ -n "${VM_TARGETS:-}" ] && read -r -a targets <<<"$VM_TARGETS"
cmake --build "$here/$dir" -j "$(nproc)" ${targets[@]+--target "${targets[@]}"}
