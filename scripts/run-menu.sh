#!/usr/bin/env bash
# Sets everything up and runs the menu. Without a display it runs on a virtual one and saves
# screenshots instead. Only the program and what it reads beside it (languages, sounds) are
# built, not the tests and benchmarks: the first run waits for the menu alone.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh" run
VM_TARGETS="VelorinMenu vm_languages vm_sounds" bash "$here/scripts/build.sh" build
exec bash "$here/scripts/show-menu.sh" "$here/build/bin/VelorinMenu"
