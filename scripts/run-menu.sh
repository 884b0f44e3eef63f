#!/usr/bin/env bash
# Sets everything up and runs the menu. Without a display it runs on a virtual one and saves
# screenshots instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" build
bin="$here/build/bin"
if [ -x "$bin/VelorinMenu" ]; then
  exec bash "$here/scripts/show-menu.sh" "$bin/VelorinMenu"
fi
# Until the window lands, show what the program already does.
echo "The window is not built yet; here is what the core does on this machine:"
"$bin/vm_demo"
