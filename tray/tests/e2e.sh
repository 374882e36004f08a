#!/bin/bash
# The real pellock.exe under Wine: its icon appears in Wine's notification
# area while its window stays hidden; a real double-click on the icon shows the
# window, a real right-click opens the menu, which Esc closes and Down, Down
# and Enter choose from; Remove, clicked with real X input, deletes the
# icon and ends the process.
# Usage: e2e.sh <pellock.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

caption="Dwelk Tray"
picture1=class:UtilPicture cmd_close=text:Close  # Picture1 and cmdClose
notify=513 icon_id=9999            # the icon's callback message and identifier
tray=class:Shell_TrayWnd menu='class:#32768'
shot=${TMPDIR:-/tmp}/pellock-e2e-$$.png

# Counts the pixels of one colour in a rectangle of a screenshot.
count_colour() {  # <png> <w>x<h>+<x>+<y> <#RRGGBB>
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    awk -v c="$3" 'toupper($3) == c { n += $1 } END { print n + 0 }'
}

run_bg "$exe"
trap '[ -z "$pid" ] || kill -9 $pid 2>/dev/null || true; rm -f "$shot"' EXIT
probe wait "$caption" 20000 || fail "the window was not created"
check_eq "window hidden at start (visible enabled topmost)" "0 1 0" "$(probe state "$caption")"

# Wine shows its notification area once it holds an icon; ours is the only one,
# drawn in the rightmost slot: the information sign with its blue letter.
probe shown "$tray" 10000 || fail "the notification area did not appear"
read -r l t r b < <(probe rect "$tray")
slot=$(( b - t ))
icon_drawn() {
  screenshot "$shot"
  blue=$(count_colour "$shot" "${slot}x${slot}+$(( r - slot ))+$t" "#0000FF")
  [ "$blue" -gt 0 ]
}
poll 10000 icon_drawn || fail "no information icon in the notification area"
echo "ok: the information icon shows in the notification area ($blue blue pixels)"

# A real double-click over the icon shows the window and ends nothing: the
# first click's menu waits for the double-click time, so the second click can
# never land on one of its items.
icon_x=$(( r - slot / 2 )) icon_y=$(( (t + b) / 2 ))
xdotool mousemove $icon_x $icon_y click --repeat 2 --delay 200 1
probe shown "$caption" 5000 || fail "a double-click on the icon did not show the window"
sleep 1                            # past the double-click time: nothing more may follow
kill -0 $pid 2>/dev/null || fail "a double-click on the icon ended the program"
check_eq "window shown by a real double-click" "1 1 0" "$(probe state "$caption")"
probe hidden "$menu" 100 || fail "a double-click opened the menu"

# A real right-click opens the menu at once; a real Esc closes it, running
# nothing; the keys Down, Down and Enter run the second item, Option 1, whose
# message shows. Windows' shell lets the icon's owner take the foreground for
# its menu, which is what gives the menu the keys; Wine's lets only a program
# already in front take it, so this runs while the window shown by the
# double-click is in front. Without a window manager the keys go to the X
# window that has the X focus, and Wine's taskbar takes it when clicked: it
# is handed to the menu's own X window, as a window manager would.
menu_keys() {  # <keys...>
  local geometry id
  read -r ml mt mr mb < <(probe rect "$menu")
  geometry="$(( mr - ml ))x$(( mb - mt ))+$ml+$mt"
  id=$(xwininfo -root -tree | awk -v g="$geometry" '/pellock/ && index($0, g) { print $1; exit }')
  [ -n "$id" ] || fail "no X window for the menu at $geometry"
  xdotool windowfocus "$id"
  sleep 0.3                        # X reports no moment at which Wine has taken the focus
  xdotool key "$@"
}
xdotool mousemove $icon_x $icon_y click 3
probe shown "$menu" 5000 || fail "a right-click did not open the menu"
menu_keys Escape
probe hidden "$menu" 5000 || fail "Esc did not close the menu"
sleep 1                            # for a command that must not run
kill -0 $pid 2>/dev/null || fail "Esc on the menu ended the program"
check_eq "Esc runs nothing" "1 1 0" "$(probe state "$caption")"
probe hidden "class:#32770" 100 || fail "Esc ran a command that shows a message"

xdotool mousemove $icon_x $icon_y click 3
probe shown "$menu" 5000 || fail "a right-click did not open the menu again"
# Wine places a menu's very first showing before it knows its size; from the
# second on, the taskbar's rectangle keeps it above the taskbar.
above_taskbar() { read -r ml mt mr mb < <(probe rect "$menu"); [ "$mb" -le "$t" ]; }
poll 3000 above_taskbar || fail "the menu covers the taskbar: menu bottom $mb, taskbar top $t"
echo "ok: the menu opens above the taskbar"
menu_keys Down Down Return
probe shown "class:#32770" 5000 || fail "Down, Down, Enter did not run Option 1"
probe hidden "$menu" 5000 || fail "the menu stayed open"
check_eq "Option 1's message" "Menu functionality is contained in Form2" "$(probe text class:#32770 65535)"
probe post class:#32770 0 0x0111 1 0 || fail "could not close the message"
probe hidden "class:#32770" 5000 || fail "the message stayed"
echo "ok: the keyboard chose Option 1"
click_in "$caption" $cmd_close 10 10
wait_eq "window hidden by Close" "0 1 0" 5000 probe state "$caption"

# A button release reported to the picture box opens the menu at the taskbar's
# bottom right, once the double-click time has passed.
probe post "$caption" $picture1 $notify $icon_id 514 || fail "could not notify"
probe shown "$menu" 10000 || fail "the popup menu did not open"
read -r ml mt mr mb < <(probe rect "$menu")
check_eq "menu's right edge at the taskbar's right edge" "$r" "$mr"
check_eq "window still hidden with the menu open" "0 1 0" "$(probe state "$caption")"

# Remove is the last item: a real click just above the menu's bottom edge.
xdotool mousemove $(( (ml + mr) / 2 )) $(( mb - 8 )) click 1
probe gone "$caption" 10000 || fail "the window did not go"
wait_exit 20000
probe hidden "$tray" 10000 || fail "the icon stayed in the notification area"
echo "ok: Remove deleted the icon and ended the program"
echo "pellock end-to-end: passed"
