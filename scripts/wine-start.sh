#!/usr/bin/env bash
# Starts the private Wine test rig of a build folder: an Xvfb display of its
# own (the first free display number from 90 on, no TCP, its own cookie) and a
# 32-bit Wine prefix in BUILD/wineprefix, created once with wineboot and
# reused. Safe to run again and from parallel callers: a running rig is
# left as it is. Prints the display, e.g. ":93".
# Usage: wine-start.sh BUILD
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD" >&2; exit 2; }
mkdir -p "$1"
RIG_BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$RIG_DIR"

new_cookie() {
  od -An -tx1 -N16 /dev/urandom | tr -d ' \n'
}

display_taken() {   # number -> true when some X server has or had it
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ]
}

try_display() {   # number cookie -> true when Xvfb came up on that display
  local number=$1 cookie=$2 fifo="$RIG_DIR/displayfd" ready=""
  rm -f "$fifo"
  mkfifo "$fifo"
  xauth -q -f "$RIG_XAUTH" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  # fd 9 holds the rig's lock; the server must not keep it.
  # No pointer and no screen saver: pictures of the screen show only windows.
  setsid Xvfb ":$number" -displayfd 3 -nolisten tcp -auth "$RIG_XAUTH" \
    -screen 0 "$RIG_SCREEN" -nocursor -s 0 -dpms \
    3>"$fifo" 9>&- </dev/null >"$RIG_XVFB_LOG" 2>&1 &
  echo $! >"$RIG_XVFB_PID"
  read -r -t 30 ready <"$fifo" || true
  rm -f "$fifo"
  if [ "$ready" = "$number" ] && rig_xvfb_alive_pid; then
    echo "$number" >"$RIG_DISPLAY_FILE"
    return 0
  fi
  kill "$(cat "$RIG_XVFB_PID")" 2>/dev/null || true
  rm -f "$RIG_XVFB_PID"
  return 1
}

start_xvfb() {
  local cookie number
  cookie=$(new_cookie)
  rm -f "$RIG_XAUTH" "$RIG_DISPLAY_FILE"
  touch "$RIG_XAUTH"
  for number in $(seq "$RIG_FIRST_DISPLAY" "$RIG_LAST_DISPLAY"); do
    display_taken "$number" && continue
    try_display "$number" "$cookie" && return 0
  done
  echo "wine-start: no free display for Xvfb; see $RIG_XVFB_LOG" >&2
  cat "$RIG_XVFB_LOG" >&2
  exit 1
}

create_prefix() {
  if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.rig-ready" ]; then
    return
  fi
  rm -rf "$WINEPREFIX"
  wineboot --init 9>&- >"$RIG_DIR/wineboot.log" 2>&1 || {
    echo "wine-start: wineboot failed; see $RIG_DIR/wineboot.log" >&2
    exit 1
  }
  # Without a window manager, Wine waits two seconds for one to confirm
  # each window that is hidden; unmanaged windows need no confirmation.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f 9>&- \
    >>"$RIG_DIR/wineboot.log" 2>&1
  wineserver -w 9>&-
  touch "$WINEPREFIX/.rig-ready"
}

# Wine draws caption buttons, check marks and arrows with its symbol font
# Marlett (Debian's fonts-wine), but here it loads its own fonts only from
# the prefix's Fonts folder, which wineboot leaves empty: without the font
# there, the close button of every title bar shows the letter "r".
WINE_SYMBOL_FONT=/usr/share/wine/fonts/marlett.ttf

link_symbol_font() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ ! -f "$WINE_SYMBOL_FONT" ]; then
    echo "wine-start: no $WINE_SYMBOL_FONT (package fonts-wine): title bar buttons show letters" >&2
    return
  fi
  mkdir -p "$fonts"
  [ -e "$fonts/marlett.ttf" ] || ln -s "$WINE_SYMBOL_FONT" "$fonts/marlett.ttf"
}

keep_wineserver() {
  # A warm server saves about three seconds per program started; it ends
  # by itself once no Wine process has run for a while.
  wineserver -p"$RIG_SERVER_LINGER" 9>&- </dev/null >/dev/null 2>&1 || true
}

exec 9>"$RIG_LOCK"
flock 9
if ! rig_xvfb_alive; then
  start_xvfb
fi
rig_use_display
create_prefix
link_symbol_font
keep_wineserver
echo "$DISPLAY"
