#!/usr/bin/env bash
# Stops the private Wine test rig of a build folder: ends the wineserver of
# each of its prefixes, the code page ones too (and with them every Wine
# process of the rig), then the rig's own Xvfb. The prefixes stay for the
# next start. Safe to run again and when nothing runs.
# Usage: wine-stop.sh BUILD
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD" >&2; exit 2; }
[ -d "$1" ] || exit 0
RIG_BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/wine-env.sh"
[ -d "$RIG_DIR" ] || exit 0

exec 9>"$RIG_LOCK"
flock 9
if rig_xvfb_alive; then
  rig_use_display
fi
while read -r prefix; do
  WINEPREFIX=$prefix wineserver -k 9>&- 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 9>&- 2>/dev/null || true
done < <(rig_prefixes)
if rig_xvfb_alive; then
  pid=$(cat "$RIG_XVFB_PID")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
fi
rm -f "$RIG_XVFB_PID" "$RIG_DISPLAY_FILE" "$RIG_XAUTH"
