# Sourced after e2e_lib.sh by end-to-end scripts that need Windows to see two
# monitors. The shared fixture's display cannot do that: its Wine virtual
# desktop is one monitor. This starts a private Xvfb and a private Wine prefix
# without a virtual desktop, so the script's own display is the whole screen.
#
# How Wine 8 is made to see two monitors on Xvfb:
# - Xvfb has one RandR output, and Wine's RandR 1.4 code makes one monitor of
#   each output's CRTC, so it sees one monitor however the screen is split.
#   Several Xvfb screens joined with +xinerama all sit at 0,0.
# - One wide Xvfb screen split into RandR 1.5 monitors (xrandr --setmonitor)
#   is what the server's Xinerama answers with, head by head, at their real
#   places. With RandR switched off for Wine (UseXRandR=N) Wine asks Xinerama,
#   and EnumDisplayMonitors reports exactly those heads, the primary at 0,0:
#   a monitor left of or above the primary one gets negative coordinates.
# - The server must not reset when its last client leaves (-noreset), or the
#   monitors vanish between two commands.
: "${UTIL_WINE_DIR:?}" "${UTIL_WINE_LOADER:?}"

mm_dir=$UTIL_WINE_DIR/monitors
mm_xvfb=
mm_main_x=0 mm_main_y=0

mm_cleanup() {
  WINEPREFIX=$mm_dir/prefix wineserver -k 2>/dev/null || true
  [ -n "$mm_xvfb" ] && kill "$mm_xvfb" 2>/dev/null
  return 0
}

# mm_restart_wine: ends the prefix's wineserver and waits, at most a minute,
# until it has gone, so that the next command starts Wine afresh.
mm_restart_wine() {
  local status=0
  wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w 2>/dev/null || status=$?
  [ "$status" != 124 ] || fail "the wineserver of $WINEPREFIX was still running 60 s after it was told to end"
}

# mm_start <width> <height>: the private display (one X screen of that size)
# and prefix; both are ended when the script exits.
mm_start() {
  local w=$1 h=$2
  mkdir -p "$mm_dir"
  rm -f "$mm_dir/display.num"
  exec 3>"$mm_dir/display.num"
  Xvfb -displayfd 3 -screen 0 "${w}x${h}x24" -nolisten tcp -noreset </dev/null >/dev/null 2>&1 &
  mm_xvfb=$!
  exec 3>&-
  trap mm_cleanup EXIT
  for _ in $(seq 100); do [ -s "$mm_dir/display.num" ] && break; sleep 0.1; done
  [ -s "$mm_dir/display.num" ] || fail "the private Xvfb did not start"
  export DISPLAY=:$(head -n1 "$mm_dir/display.num")
  export WINEPREFIX=$mm_dir/prefix
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    # The shared fixture's prefix has the fonts and settings already.
    cp -a "$UTIL_WINE_DIR/prefix-96" "$WINEPREFIX"
    rm -f "$WINEPREFIX/.ready"
    wine_run reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
    wine_run reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
    mm_restart_wine
    touch "$WINEPREFIX/.ready"
  fi
}

# mm_layout <main WxH+X+Y> <second WxH+X+Y>: splits the X screen into the two
# monitors (X coordinates; the main one is primary) and restarts Wine so that
# it reads them afresh.
mm_layout() {
  local name geometry
  for name in MAIN SECOND; do xrandr --delmonitor "$name" >/dev/null 2>&1 || true; done
  xrandr --output screen --primary
  for name in MAIN SECOND; do
    [ "$name" = MAIN ] && geometry=$1 || geometry=$2
    # RandR wants a size in millimetres too: 96 dots per inch.
    local w=${geometry%%x*} rest=${geometry#*x}
    local h=${rest%%+*} at=${rest#*+}
    xrandr --setmonitor "$name" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$at" \
      "$([ "$name" = MAIN ] && echo screen || echo none)" >/dev/null
    if [ "$name" = MAIN ]; then mm_main_x=${at%+*} mm_main_y=${at#*+}; fi
  done
  mm_restart_wine
}

# x_of <windows-x> / y_of <windows-y>: where a Windows screen point lies on
# the X screen (Windows puts the main monitor at 0,0).
x_of() { echo $(($1 + mm_main_x)); }
y_of() { echo $(($1 + mm_main_y)); }
