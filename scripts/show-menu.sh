#!/usr/bin/env bash
# Shows the menu: show-menu.sh PATH-OF-VelorinMenu.
# On a display the menu simply runs. Without one it runs on a virtual display (Xvfb with the
# openbox window manager), is opened and cycled through its five skins with a real pointer,
# and the screenshots land in build/screenshots/ beside the binary's folder.
set -euo pipefail
bin=${1:?usage: show-menu.sh PATH-OF-VelorinMenu}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

if [ -n "${DISPLAY:-}" ]; then
  exec "$bin"
fi

shots=$(cd "$(dirname "$bin")/.." && pwd)/screenshots
mkdir -p "$shots"
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number of Xvfb's own choosing, so a running server is never disturbed.
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  number=$(head -n1 "$work/displayfd" 2>/dev/null || true)
  [ -n "$number" ] && break
  sleep 0.05
done
[ -n "${number:-}" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# Ready once it has published the work area.
for _ in $(seq 100); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break
  sleep 0.05
done
sleep 0.2
convert -size 1024x768 gradient:'#7f98ad'-'#33475a' "$work/desktop.png"
display -window root "$work/desktop.png" >/dev/null 2>&1 || true

# A fresh account: default settings, so the menu starts closed at the top right in skin 0.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER
"$bin" &
pids+=($!)
xdotool search --sync --classname VelorinMenu >/dev/null
sleep 1

shot() {
  import -window root "$shots/$1.png"
}
# The pointer rests on the emblem after every toggle, so clicks can be given where it is.
shot closed
xdotool click 1
sleep 0.7
shot open-skin0
for skin in 1 2 3 4; do
  xdotool click 3
  sleep 0.7
  shot "open-skin$skin"
done
xdotool click 3
sleep 0.5
xdotool click 1
sleep 0.5
echo "Screenshots of the menu (closed, then open in skins 0 to 4) are in $shots/"
