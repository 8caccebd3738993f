# Sourced by the wine-*.sh scripts: the settings of the private Wine test
# rig that lives in one build folder. A caller sets RIG_BUILD (the build
# folder, absolute) first; afterwards the rig's files are named here and
# the Wine variables are exported. The developer's own DISPLAY, XAUTHORITY
# and Wine prefix are never used.
#
# RIG_CODE_PAGE, when set, picks a code page setting: Wine takes a
# process's ANSI and OEM code pages from the Unix locale of LC_CTYPE at its
# start (the registry's Nls\CodePage values are only written, never read),
# and the locale named by LC_MESSAGES sets the language of its own texts
# (buttons, Wine's dialogs), which stays English here. A process started
# in another locale than the one before rewrites settings of the whole
# prefix (font substitutes, the Fonts key, International), so each setting
# has a prefix of its own, BUILD/wineprefix-cpNNNN, and a wineserver of its
# own; they share the rig's Xvfb. Without RIG_CODE_PAGE the rig runs in
# BUILD/wineprefix with the caller's locale, as before.
#   1252   en_US.UTF-8  (OEM 437)
#   932    ja_JP.UTF-8  (OEM 932)
#   936    zh_CN.UTF-8  (OEM 936)
#   65001  hi_IN.UTF-8  (OEM 65001): a locale that has no ANSI code page of
#          its own, which Wine runs in UTF-8, as Windows' "Use Unicode
#          UTF-8" setting does for every locale
# The locales come from scripts/install-locales.sh. All of them are UTF-8
# on the Unix side, so host file names are UTF-8 in every setting.

RIG_DIR="$RIG_BUILD/e2e-rig"
RIG_LOCK="$RIG_DIR/lock"
RIG_XVFB_PID="$RIG_DIR/xvfb.pid"
RIG_DISPLAY_FILE="$RIG_DIR/display"
RIG_XAUTH="$RIG_DIR/xauthority"
RIG_XVFB_LOG="$RIG_DIR/xvfb.log"
RIG_SCREEN="1024x768x24"
# Display numbers tried for Xvfb, far above those of desktop sessions.
RIG_FIRST_DISPLAY=90
RIG_LAST_DISPLAY=189
# Seconds the wineserver stays after the last Wine process has ended.
RIG_SERVER_LINGER=60

RIG_UI_LOCALE=en_US.UTF-8
case "${RIG_CODE_PAGE:-}" in
  "") RIG_LOCALE="" ;;
  1252) RIG_LOCALE=en_US.UTF-8 ;;
  932) RIG_LOCALE=ja_JP.UTF-8 ;;
  936) RIG_LOCALE=zh_CN.UTF-8 ;;
  65001) RIG_LOCALE=hi_IN.UTF-8 ;;
  *)
    echo "wine-env: RIG_CODE_PAGE must be 1252, 932, 936 or 65001, not $RIG_CODE_PAGE" >&2
    exit 2
    ;;
esac

export WINEARCH=win32
if [ -n "$RIG_LOCALE" ]; then
  export WINEPREFIX="$RIG_BUILD/wineprefix-cp$RIG_CODE_PAGE"
  # Only the setting's categories: LC_ALL or another LC_ variable of the
  # caller would override them.
  unset LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
  export LANG="$RIG_UI_LOCALE" LC_MESSAGES="$RIG_UI_LOCALE" LC_CTYPE="$RIG_LOCALE"
else
  export WINEPREFIX="$RIG_BUILD/wineprefix"
fi
export WINEDEBUG=-all
# No prompts to install the .NET or HTML engines into a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
export XAUTHORITY="$RIG_XAUTH"
unset DISPLAY

rig_xvfb_alive() {   # true when the rig's Xvfb runs and its display is known
  [ -s "$RIG_DISPLAY_FILE" ] && rig_xvfb_alive_pid
}

rig_xvfb_alive_pid() {   # true when the recorded Xvfb process still runs
  [ -s "$RIG_XVFB_PID" ] && kill -0 "$(cat "$RIG_XVFB_PID")" 2>/dev/null
}

rig_use_display() {   # exports DISPLAY of the running rig
  DISPLAY=":$(cat "$RIG_DISPLAY_FILE")"
  export DISPLAY
}

rig_locale_present() {   # true when the C library has the setting's locales
  [ -z "$RIG_LOCALE" ] && return 0
  local name known
  known=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')
  for name in "$RIG_LOCALE" "$RIG_UI_LOCALE"; do
    name=$(echo "${name%%.*}.utf8" | tr '[:upper:]' '[:lower:]')
    grep -qx "$name" <<<"$known" || return 1
  done
}

rig_prefixes() {   # every prefix of the rig that exists, one a line
  local prefix
  for prefix in "$RIG_BUILD/wineprefix" "$RIG_BUILD"/wineprefix-cp*; do
    [ -f "$prefix/system.reg" ] && echo "$prefix"
  done
  return 0
}
