#!/bin/bash
# Installs what is missing, builds, and starts a program under Wine (ravlin
# unless another is named: ravlin, pellock, ostrel or quorrin). Without an X
# display it starts a virtual one, saves a screenshot of the running program
# and ends it again.
set -euo pipefail
. "$(dirname "$0")/common.sh"
program=${1:-ravlin}
case $program in
  ravlin) dir=picker caption=Ravlin ;;
  pellock) dir=tray caption="Dwelk Tray" ;;
  ostrel) dir=reginfo caption=ostrel ;;
  quorrin) dir=urlopen caption="Open a URL into the Default Internet Browser" ;;
  *) echo "usage: $0 [ravlin|pellock|ostrel|quorrin]" >&2; exit 2 ;;
esac
bash "$root/scripts/setup.sh"

arch=$(runnable_arch)
[ "$arch" = i686 ] || echo "This machine runs no 32-bit code: starting the 64-bit build of $program."
[ -f "$root/build/$arch/CMakeCache.txt" ] || configure "$arch"
compile "$arch" "$program" winprobe
exe=$root/build/$arch/$dir/$program.exe
loader=$(wine_loader "$arch")
export WINEDEBUG=-all WINELOADER=$loader
export WINEPREFIX=${WINEPREFIX:-$root/build/wine-run}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

headless=
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  exec 3>"$root/build/run-display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$root/build/run-display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$root/build/run-display")
  # The server may be gone already: a failed kill must not become the script's status.
  trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
fi

if [ ! -f "$WINEPREFIX/.ready" ]; then
  echo "Preparing a Wine prefix in $WINEPREFIX (once)"
  "$loader" wineboot -i </dev/null >/dev/null 2>&1
  # Wine finds its own fonts (MS Sans Serif, Small Fonts, Wingdings) only there.
  cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  touch "$WINEPREFIX/.ready"
fi
if [ -n "$headless" ]; then
  # Without a window manager Wine's virtual desktop draws the frames.
  "$loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true  # the desktop is chosen when Wine starts
  wineserver -w 2>/dev/null || true
  "$loader" "$exe" </dev/null >/dev/null 2>&1 &
  "$loader" "$root/build/$arch/winprobe.exe" wait "$caption" 30000 >/dev/null 2>&1 || true
  sleep 1
  shot=$root/build/screenshots/$program.png
  mkdir -p "$(dirname "$shot")"
  import -window root "$shot"
  echo "No X display: started $program on a virtual one; screenshot saved to $shot"
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
else
  "$loader" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  exec "$loader" "$exe"
fi
