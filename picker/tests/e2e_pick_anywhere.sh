#!/bin/bash
# The real ravlin.exe under Wine with real X input: the system-wide key
# pressed while another program's window has the keyboard.
#
# What it covers:
# - The key (the default one) brings ravlin to the front, sampling with its
#   loupe; a left click picks the pixel under the pointer and never reaches
#   the window there; the pick joins "History" and its text, in the current
#   notation, is on the clipboard.
# - Esc stops and brings back the colour from before; Enter picks; the key
#   pressed again while sampling picks.
# - Sampling started with F2 leaves clicks alone: they reach the window.
# Usage: e2e_pick_anywhere.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
loupe=class:RavlinLoupe

# Another program's window, left half #336699, right half #CC8844; it counts
# the clicks and keys that reach it.
wine_run "$PROBE" target 40 60 300 200 >/dev/null 2>&1 &
target=$!
trap 'kill -9 $target ${pid:-} 2>/dev/null || true' EXIT
probe shown Target 20000 || fail "the target window did not open"
start_program "$exe" Ravlin
read -r tl tt tr tb < <(probe rect Target)
left_x=$((tl + 70)) right_x=$((tr - 70)) mid_y=$(((tt + tb) / 2))

foreground() { probe foreground - | cut -d'|' -f1; }
counts() { probe text Target 100; }
# What X's clipboard holds: Wine hands its clipboard to X.
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
# Gives the target the keyboard with a click of its own, which it counts.
target_in_front() {  # <clicks it has counted after>
  xdotool mousemove $left_x $mid_y click 1
  wait_eq "the target has the keyboard" Target 4000 foreground
  wait_eq "the target counted its click" "clicks $1 keys 0" 4000 counts
}
press_system_key() {
  xdotool key super+shift+p
  wait_eq "the key brings ravlin to the front" Ravlin 4000 foreground
  probe shown $loupe 10000 || fail "the key started no sampling"
}

# A click picks, and is the target's no more.
target_in_front 1
press_system_key
xdotool mousemove $left_x $mid_y
wait_eq "sampling follows the pointer" 996633 4000 probe text Ravlin class:Edit
xdotool click 1
probe hidden $loupe 10000 || fail "the click left sampling on"
check_eq "the picked text" 996633 "$(probe text Ravlin class:Edit)"
check_eq "the click never reached the window under it" "clicks 1 keys 0" "$(counts)"
wait_eq "the pick is on the clipboard" 996633 4000 clipboard
check_eq "the pick joins the recent colours" "#336699" "$(reg_value "$key\\Options" History)"

# Esc brings the colour from before back and keeps nothing.
target_in_front 2
press_system_key
xdotool mousemove $right_x $mid_y
wait_eq "sampling over the right half" 4488CC 4000 probe text Ravlin class:Edit
xdotool key Escape
probe hidden $loupe 10000 || fail "Esc left sampling on"
wait_eq "Esc brings the colour from before back" 996633 4000 probe text Ravlin class:Edit
check_eq "Esc keeps no colour" "#336699" "$(reg_value "$key\\Options" History)"
check_eq "Esc reached no other window" "clicks 2 keys 0" "$(counts)"

# Enter picks.
target_in_front 3
press_system_key
xdotool mousemove $right_x $mid_y
wait_eq "sampling over the right half again" 4488CC 4000 probe text Ravlin class:Edit
xdotool key Return
probe hidden $loupe 10000 || fail "Enter left sampling on"
wait_eq "Enter's pick is on the clipboard" 4488CC 4000 clipboard
check_eq "Enter's pick leads the recent colours" "#CC8844,#336699" "$(reg_value "$key\\Options" History)"

# The key again while sampling picks: the colour moves to the front.
target_in_front 4
press_system_key
xdotool mousemove $left_x $mid_y
wait_eq "sampling over the left half" 996633 4000 probe text Ravlin class:Edit
xdotool key super+shift+p
probe hidden $loupe 10000 || fail "the key pressed again left sampling on"
check_eq "a colour picked again moves to the front" "#336699,#CC8844" "$(reg_value "$key\\Options" History)"

# Sampling started with F2: a click goes where it always went.
click_in Ravlin class:Edit 5 5
xdotool key F2
probe shown $loupe 10000 || fail "F2 showed no loupe"
xdotool mousemove $right_x $mid_y click 1
wait_eq "with F2 the click reaches the window" "clicks 5 keys 0" 4000 counts

if [ -n "${UTIL_SCREENSHOTS:-}" ]; then screenshot "$UTIL_SCREENSHOTS/ravlin-pick-anywhere.png"; fi
kill -9 "$pid"
wait_exit 20000 137
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin's pick from anywhere end-to-end: passed"
