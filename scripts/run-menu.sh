#!/usr/bin/env bash
# Sets everything up and runs the menu. Without a display it runs on a virtual one and saves
# screenshots instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" build
exec bash "$here/scripts/show-menu.sh" "$here/build/bin/VelorinMenu"
