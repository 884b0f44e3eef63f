#!/usr/bin/env bash
# The services the Windows tests meet from outside Wine, which a program under Wine cannot
# start itself: a PulseAudio daemon with a null sink, and two maker's servers on loopback
# (tests/internet/maker_server.py), each with a test authority of its own. Only the first
# one's authority is made trusted (by the tests' fixture, in the prefix's Root store).
#   outside_services.sh start FOLDER PYTHON SCRIPT
#   outside_services.sh stop FOLDER
# In FOLDER: pulse/ (the daemon's runtime folder; PULSE_SERVER=unix:FOLDER/pulse/pulse/native),
# trusted/ and untrusted/ (the servers' folders, each with its port file and ca.pem).
set -euo pipefail
what=$1
dir=$2

stop() {
  for name in trusted untrusted; do
    if [ -f "$dir/$name.pid" ]; then
      kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
      rm -f "$dir/$name.pid"
    fi
  done
  if [ -f "$dir/pulse/pulse/pid" ]; then
    kill "$(cat "$dir/pulse/pulse/pid")" 2>/dev/null || true
  fi
}

case $what in
  start)
    python=$3
    script=$4
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    mkdir -m 0700 "$dir/pulse"
    # As root and without D-Bus, ready in a fraction of a second; norewinds keeps drains on
    # time on a null sink.
    XDG_RUNTIME_DIR="$dir/pulse" HOME="$dir/pulse" pulseaudio --daemonize=yes -n \
      --exit-idle-time=-1 --disallow-exit \
      --load="module-null-sink sink_name=test_null norewinds=1" \
      --load="module-native-protocol-unix auth-anonymous=1" </dev/null >/dev/null 2>&1
    for name in trusted untrusted; do
      mkdir -p "$dir/$name"
      # Its own session and no inherited output: ctest does not wait for it.
      setsid "$python" "$script" "$dir/$name" www.velorinmenu.com </dev/null >/dev/null 2>&1 &
      echo $! >"$dir/$name.pid"
    done
    for _ in $(seq 200); do
      if [ -f "$dir/trusted/port" ] && [ -f "$dir/untrusted/port" ] &&
        [ -S "$dir/pulse/pulse/native" ]; then
        exit 0
      fi
      sleep 0.1
    done
    echo "outside_services.sh: the services did not come up" >&2
    stop
    exit 1
    ;;
  stop)
    stop
    ;;
esac
