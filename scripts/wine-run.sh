#!/usr/bin/env bash
# Runs one command inside the private Wine test rig of a build folder,
# starting the rig first when it is not running. The command sees the
# rig's DISPLAY, XAUTHORITY and Wine settings, nothing of the caller's.
# Usage: wine-run.sh BUILD COMMAND [ARG...]   e.g. wine-run.sh build/host wine x.exe
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BUILD COMMAND [ARG...]" >&2; exit 2; }
here=$(dirname "$0")
"$here/wine-start.sh" "$1" >/dev/null
RIG_BUILD=$(cd "$1" && pwd)
. "$here/wine-env.sh"
rig_use_display
shift
exec "$@"
