#!/bin/bash
# The real pellock.exe under Wine: its icon appears in Wine's notification
# area while its window stays hidden; the shell's notifications for the icon,
# sent to the picture box's window, show the window and open the popup menu;
# Remove, clicked with real X input, deletes the icon and ends the process.
# Usage: e2e.sh <pellock.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

caption="Dwelk Tray"
picture1=113 cmd_close=119         # control ids of Picture1 and cmdClose
notify=513 icon_id=9999            # the icon's callback message and identifier
tray=class:Shell_TrayWnd menu='class:#32768'
shot=${TMPDIR:-/tmp}/pellock-e2e-$$.png

# Counts the pixels of one colour in a rectangle of a screenshot.
count_colour() {  # <png> <w>x<h>+<x>+<y> <#RRGGBB>
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    awk -v c="$3" 'toupper($3) == c { n += $1 } END { print n + 0 }'
}

wine_run "$exe" >/dev/null 2>&1 &
pid=$!
trap 'kill -9 $pid 2>/dev/null || true; rm -f "$shot"' EXIT
probe wait "$caption" 20000 || fail "the window was not created"
check_eq "window hidden at start (visible enabled topmost)" "0 1 0" "$(probe state "$caption")"

# Wine shows its notification area once it holds an icon; ours is the only one,
# drawn in the rightmost slot: the information sign with its blue letter.
probe shown "$tray" 10000 || fail "the notification area did not appear"
read -r l t r b < <(probe rect "$tray")
sleep 1
screenshot "$shot"
slot=$(( b - t ))
blue=$(count_colour "$shot" "${slot}x${slot}+$(( r - slot ))+$t" "#0000FF")
[ "$blue" -gt 0 ] || fail "no information icon in the notification area"
echo "ok: the information icon shows in the notification area ($blue blue pixels)"

# A double-click over the icon shows the window; Close hides it again.
probe post "$caption" $picture1 $notify $icon_id 515 || fail "could not notify"
sleep 1
check_eq "window shown by a double-click" "1 1 0" "$(probe state "$caption")"
click_in "$caption" $cmd_close 10 10
sleep 1
check_eq "window hidden by Close" "0 1 0" "$(probe state "$caption")"

# A button release over the icon opens the menu at the taskbar's bottom right.
probe post "$caption" $picture1 $notify $icon_id 514 || fail "could not notify"
probe shown "$menu" 10000 || fail "the popup menu did not open"
read -r ml mt mr mb < <(probe rect "$menu")
check_eq "menu's right edge at the taskbar's right edge" "$r" "$mr"
check_eq "window still hidden with the menu open" "0 1 0" "$(probe state "$caption")"

# Remove is the last item: a real click just above the menu's bottom edge.
xdotool mousemove $(( (ml + mr) / 2 )) $(( mb - 8 )) click 1
probe gone "$caption" 10000 || fail "the window did not go"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the process did not end"
probe hidden "$tray" 10000 || fail "the icon stayed in the notification area"
echo "ok: Remove deleted the icon and ended the program"
echo "pellock end-to-end: passed"
