#!/bin/bash
# The real ravlin.exe under Wine with real X input: the About button opens the
# About window over a disabled main window; OK, Esc and the close box each
# close it again and leave the main window usable.
# Usage: e2e_about.sh <ravlin.exe> <winprobe.exe> [screenshot.png]; UTIL_VERSION
# holds the version the build gave the program.
exe=$1 PROBE=$2 shot=${3:-}
: "${UTIL_VERSION:?the version the build gave the program}"
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

# Controls of the two windows, by text, or by class in the order each window
# was built: the size toggle is the first button, the version and the link
# the second and fourth labels of the About window.
toggle=class:Button#1 about_button=text:About
version=class:UtilLabel#2 ok=text:OK link=class:UtilLabel#4
about='About Ravlin'

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true

start_program "$exe" Ravlin

width() { local l t r b; read -r l t r b < <(probe rect Ravlin); echo $((r - l)); }
compact=$(width)
click_in Ravlin $toggle 5 5             # expanded: the About button shows
wider() { [ "$(width)" -gt "$compact" ]; }
poll 5000 wider || fail "the size toggle did not expand the window ($compact -> $(width))"

open_about() {
  click_in Ravlin $about_button 10 10
  probe shown "$about" 10000 || fail "the About window did not open"
  wait_eq "main window while About is open (visible enabled topmost)" "1 0 0" 5000 probe state Ravlin
  wait_eq "About window (visible enabled topmost)" "1 1 1" 5000 probe state "$about"
  wait_eq "OK after the first tick (visible enabled topmost)" "1 1 0" 5000 probe state "$about" $ok
}
closed() {  # <how>
  probe gone "$about" 10000 || fail "$1 did not close the About window"
  wait_eq "main window after $1 (visible enabled topmost)" "1 1 0" 5000 probe state Ravlin
}

open_about
check_eq "version line" "Version $UTIL_VERSION" "$(probe text "$about" $version)"
check_eq "link" "https://www.example.org/ravlin/" "$(probe text "$about" $link)"
[ -n "$shot" ] && screenshot "$shot"
click_in "$about" $ok 10 10
closed "OK"
# Usable again: the size toggle answers a real click.
click_in Ravlin $toggle 5 5
wait_eq "width after the toggle" "$compact" 5000 width
click_in Ravlin $toggle 5 5
poll 5000 wider || fail "the size toggle did not expand the window again"

open_about
xdotool key Escape
closed "Esc"

open_about
click_in "$about" "" -12 12             # the close box
closed "the close box"

# F2 still reaches the main window: sampling the bare desktop (#336699).
click_in Ravlin class:Edit 5 5
xdotool mousemove 20 20
xdotool key F2
wait_eq "sampled text" 996633 5000 probe text Ravlin class:Edit
xdotool key F2

click_in Ravlin "" -14 14               # the main window's close box
probe gone Ravlin 10000 || fail "the main window did not close"
wait_exit 20000
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin About end-to-end: passed"
