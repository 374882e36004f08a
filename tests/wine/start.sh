#!/bin/bash
# Starts what the Windows tests share for one run: a private virtual X display
# and a Wine prefix per DPI setting, each with its wineserver kept alive.
# Usage: start.sh <wine-dir> <loader>
set -euo pipefail
dir=$1 loader=$2
mkdir -p "$dir"
export WINEDEBUG=-all WINELOADER=$loader
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ -f "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then
  :
else
  rm -f "$dir/display"
  exec 3>"$dir/display.num"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/xvfb.pid"
  exec 3>&-
  for _ in $(seq 100); do [ -s "$dir/display.num" ] && break; sleep 0.1; done
  [ -s "$dir/display.num" ] || { echo "Xvfb did not start" >&2; exit 1; }
  echo ":$(head -n1 "$dir/display.num")" >"$dir/display"
fi
export DISPLAY=$(cat "$dir/display")

make_prefix() {  # <prefix> <dpi>
  local p=$1 dpi=$2
  [ -f "$p/.ready" ] && return 0
  rm -rf "$p"
  if [ -f "$dir/prefix-96/.ready" ] && [ "$dpi" != 96 ]; then
    cp -a "$dir/prefix-96" "$p" && rm -f "$p/.ready"
  else
    WINEPREFIX=$p "$loader" wineboot -i </dev/null >/dev/null 2>&1
  fi
  local reg="$loader reg add"
  WINEPREFIX=$p $reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX=$p $reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # A virtual desktop: Wine draws the frames itself and keeps the keyboard
  # focus without a window manager, and its taskbar holds the notification area.
  WINEPREFIX=$p $reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  WINEPREFIX=$p $reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  # One known colour under any bare point of the screen.
  WINEPREFIX=$p $reg 'HKCU\Control Panel\Colors' /v Background /d '51 102 153' /f >/dev/null 2>&1
  # Wine does not look in its own font folder for these; the prefix's Fonts folder it does.
  # MS Sans Serif and Small Fonts are the bitmap .fon files.
  cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$p/drive_c/windows/Fonts/" 2>/dev/null || true
  WINEPREFIX=$p wineserver -k 2>/dev/null || true
  # A server that does not end must not hold up the whole run.
  local status=0
  WINEPREFIX=$p timeout 60 wineserver -w 2>/dev/null || status=$?
  if [ "$status" = 124 ]; then
    echo "the wineserver of $p was still running 60 s after it was told to end" >&2
    exit 1
  fi
  touch "$p/.ready"
}

for dpi in 96 120; do
  make_prefix "$dir/prefix-$dpi" "$dpi"
  # One server per prefix for the whole run: the first window of a cold prefix takes seconds.
  WINEPREFIX=$dir/prefix-$dpi wineserver -p </dev/null >/dev/null 2>&1 || true  # already running
  WINEPREFIX=$dir/prefix-$dpi "$loader" cmd /c exit </dev/null >/dev/null 2>&1 || true
done
echo "Wine is ready on display $DISPLAY"
