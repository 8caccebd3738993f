# Sourced by the wine-*.sh scripts: the settings of the private Wine test
# rig that lives in one build folder. A caller sets RIG_BUILD (the build
# folder, absolute) first; afterwards the rig's files are named here and
# the Wine variables are exported. The developer's own DISPLAY, XAUTHORITY
# and Wine prefix are never used.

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

export WINEARCH=win32
export WINEPREFIX="$RIG_BUILD/wineprefix"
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
