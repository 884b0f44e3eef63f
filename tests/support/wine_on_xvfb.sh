#!/usr/bin/env bash
# Runs a Windows test program through Wine on a private Xvfb display:
#   [VM_WINE_DPI=dpi] wine_on_xvfb.sh PREFIX WINE PROGRAM [ARGS...]
# The window tests need an X display, and Wine's desktop process keeps the display it was
# started with: so they get a prefix of their own (made once, in the build folder), whose
# wineserver starts and ends with each run, never the module tests' persistent one.
set -euo pipefail
prefix=$1
wine=$2
shift 2

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

displays=$(mktemp)
# A screen of about 1024 x 768 of the design's pixels at any scale.
dpi=${VM_WINE_DPI:-96}
dpi=$((dpi > 96 ? dpi : 96))
Xvfb -displayfd 3 -screen 0 $((1024 * dpi / 96))x$((768 * dpi / 96))x24 -nolisten tcp 3>"$displays" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$displays"
}
trap cleanup EXIT
for _ in $(seq 200); do
  [ -s "$displays" ] && break
  sleep 0.05
done
[ -s "$displays" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$displays")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# The screen's dots per inch, as a user sets them in the display settings.
if ! grep -qi "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$WINEPREFIX/user.reg"; then
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1
  wineserver -w
fi
# Wine's own services started with their output elsewhere: started by the test program they
# would inherit its output pipe and keep ctest waiting.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
"$wine" "$@"
