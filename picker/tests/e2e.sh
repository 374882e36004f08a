#!/bin/bash
# The real ravlin.exe under Wine: F2 pressed with real X input over a known
# colour, the text read back, the window closed with its close box; then the
# Exit button ends a second run.
# Usage: e2e.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true

start_program "$exe" Ravlin
wait_eq "text at start" FFFFFF 5000 probe text Ravlin class:Edit

click_in Ravlin class:Edit 5 5                 # the text box gets the keyboard
xdotool mousemove 20 20                 # bare desktop, painted #336699
xdotool key F2
wait_eq "sampled text" 996633 5000 probe text Ravlin class:Edit
# Wine reads the keys from X in its own time, and in order: once End has
# moved the caret, F2 before it has been handled too.
xdotool key F2 End
wait_eq "F2 and End handled" "6 6" 5000 probe sel Ravlin class:Edit
# Another colour under the pointer once sampling is off: ravlin's own size toggle.
other=$(move_over_other_colour Ravlin class:Button#1 336699)
sleep 0.5                               # five ticks' time, if it still sampled
check_eq "text after sampling stopped, over #$other" 996633 "$(probe text Ravlin class:Edit)"

# Help on F1, closed again with Esc.
click_in Ravlin class:Edit 5 5
xdotool key F1
probe shown "Ravlin Help" 10000 || fail "F1 opened no help window"
[ -n "${UTIL_SCREENSHOTS:-}" ] && screenshot "$UTIL_SCREENSHOTS/ravlin-help.png"
read -r hl ht hr hb < <(probe rect "Ravlin Help")
xdotool mousemove $(((hl + hr) / 2)) $(((ht + hb) / 2)) key Escape
probe gone "Ravlin Help" 10000 || fail "Esc did not close the help window"
echo "ok: F1 opens help, Esc closes it"

read -r l t r b < <(probe rect Ravlin)
click_in Ravlin "" -14 14               # the close box
probe gone Ravlin 10000 || fail "the window did not close"
wait_exit 20000
check_eq "Top saved" "$((t * 15))" "$(reg_value "$key\\Options" Top)"
check_eq "Left saved" "$((l * 15))" "$(reg_value "$key\\Options" Left)"

# Exit ends the real process at once, and saves nothing.
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
start_program "$exe" Ravlin
width() { probe rect Ravlin | awk '{ print $3 - $1 }'; }
compact=$(width)
click_in Ravlin class:Button#1 5 5       # expanded: Exit shows
wider() { [ "$(width)" -gt "$compact" ]; }
poll 5000 wider || fail "the size toggle did not expand the window"
click_in Ravlin text:Exit 5 5
wait_exit 20000
check_eq "nothing saved by Exit" "" "$(reg_value "$key\\Options" Top)"
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin end-to-end: passed"
