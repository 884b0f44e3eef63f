#!/usr/bin/env bash
# Shows the menu: show-menu.sh PATH-OF-VelorinMenu.
# On a display the menu simply runs. Without one it runs on a virtual display (Xvfb with the
# openbox window manager), is opened and cycled through its five skins with a real pointer,
# and the screenshots land in build/screenshots/ beside the binary's folder. Then it runs once
# more at each display scale from 125 % to 300 % (high-DPI displays, Xft.dpi as desktops set
# it), for a screenshot of the open menu at each.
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
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  pids=()
}
cleanup() {
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb (a display number of its own choosing, so a running server is never disturbed)
# with openbox, a desktop picture and the given Xft.dpi, then the menu in a fresh account.
start_session() {
  local width=$1 height=$2 dpi=$3 number=""
  rm -f "$work/displayfd"
  exec 3<> "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    number=$(head -n1 "$work/displayfd" 2>/dev/null || true)
    [ -n "$number" ] && break
    sleep 0.05
  done
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$number
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  # Ready once it has published the work area.
  for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && break
    sleep 0.05
  done
  sleep 0.2
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  convert -size "${width}x${height}" gradient:'#7f98ad'-'#33475a' "$work/desktop.png"
  display -window root "$work/desktop.png" >/dev/null 2>&1 || true

  # A fresh account: default settings, so the menu starts closed at the top right in skin 0.
  export HOME=$work/home-$dpi XDG_CONFIG_HOME=$work/home-$dpi/.config
  export XDG_DATA_HOME=$work/home-$dpi/.local/share XDG_RUNTIME_DIR=$work/run-$dpi
  export TMPDIR=$work/tmp-$dpi
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
  "$bin" &
  pids+=($!)
  xdotool search --sync --classname VelorinMenu >/dev/null
  sleep 1
}

shot() {
  import -window root "$shots/$1.png"
}

# 96 dpi: the pointer rests on the emblem after every toggle, so clicks can be given where it is.
start_session 1024 768 96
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
stop_all

# At each display scale with pictures of its own (Xft.dpi as desktops set it: 120 dpi at
# 125 %, 144 at 150 % and so on): the same 1024 x 768 of the design's pixels, scaled; the top
# right corner that the menu docks to, beside the 96-dpi shots' corner of the same size.
for percent in 125 150 175 200 250 300; do
  start_session $(( (1024 * percent + 50) / 100 )) $(( (768 * percent + 50) / 100 )) \
    $(( 96 * percent / 100 ))
  xdotool click 1
  sleep 0.7
  # The panel with 10 of the design's pixels of the desktop around it, scaled.
  width=$(( (309 * percent + 50) / 100 )) height=$(( (467 * percent + 50) / 100 ))
  import -window root -crop "${width}x${height}+$(( (1024 * percent + 50) / 100 - width ))+0" \
    +repage "$shots/open-skin0-$percent.png"
  stop_all
done
echo "Screenshots of the menu (closed, then open in skins 0 to 4, and open at every scale) are in $shots/"
