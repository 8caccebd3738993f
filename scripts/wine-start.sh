#!/usr/bin/env bash
# Starts the private Wine test rig of a build folder: an Xvfb display of its
# own (the first free display number from 90 on, no TCP, its own cookie) and a
# 32-bit Wine prefix in BUILD/wineprefix, created once with wineboot and
# reused. With RIG_CODE_PAGE set (see wine-env.sh), the prefix is that code
# page's, BUILD/wineprefix-cpNNNN, created in its locale. Safe to run again
# and from parallel callers: a running rig is left as it is. Prints the
# display, e.g. ":93".
# Usage: [RIG_CODE_PAGE=932] wine-start.sh BUILD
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

# The code page settings show Japanese, Chinese and Cyrillic names; Wine
# has no font with those letters, and draws boxes for them without one.
# WenQuanYi Micro Hei (Debian's fonts-wqy-microhei, 1.6 MB) has all three.
# Only the code page prefixes get it: the other groups keep the pictures of
# the prefix as it was. A font in the Fonts folder is used for a letter
# that the requested font lacks only when the font link list of that font
# (SystemLink) names it: the stub's dialogs ask for MS Sans Serif, message
# boxes and title bars for Tahoma. Wine writes those lists when a prefix
# meets a new code page, which a code page prefix never does again after
# wineboot.
RIG_CJK_FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
RIG_CJK_LINK="wqy-microhei.ttc,WenQuanYi Micro Hei"
RIG_LINKED_FACES=("MS Sans Serif" "Microsoft Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2")
SYSTEM_LINK='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'

link_font() {   # host font file, package -> linked into the prefix's Fonts
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" name
  name=$(basename "$1")
  if [ ! -f "$1" ]; then
    echo "wine-start: no $1 (package $2)" >&2
    return
  fi
  mkdir -p "$fonts"
  [ -e "$fonts/$name" ] || ln -s "$1" "$fonts/$name"
}

link_fonts() {
  link_font "$WINE_SYMBOL_FONT" fonts-wine
  [ -n "$RIG_LOCALE" ] || return 0
  link_font "$RIG_CJK_FONT" fonts-wqy-microhei
  [ -f "$WINEPREFIX/.rig-font-links" ] && return
  local face
  for face in "${RIG_LINKED_FACES[@]}"; do
    wine reg add "$SYSTEM_LINK" /v "$face" /t REG_MULTI_SZ /d "$RIG_CJK_LINK" /f 9>&- \
      >>"$RIG_DIR/wineboot.log" 2>&1
  done
  touch "$WINEPREFIX/.rig-font-links"
}

check_locale() {
  rig_locale_present && return
  echo "wine-start: the locales of code page $RIG_CODE_PAGE ($RIG_LOCALE, $RIG_UI_LOCALE)" \
    "are missing; run scripts/install-locales.sh as root" >&2
  exit 1
}

keep_wineserver() {
  # A warm server saves about three seconds per program started; it ends
  # by itself once no Wine process has run for a while.
  wineserver -p"$RIG_SERVER_LINGER" 9>&- </dev/null >/dev/null 2>&1 || true
}

check_locale
exec 9>"$RIG_LOCK"
flock 9
if ! rig_xvfb_alive; then
  start_xvfb
fi
rig_use_display
create_prefix
link_fonts
keep_wineserver
echo "$DISPLAY"
