#!/bin/bash
# The real ravlin.exe under Wine: F2 pressed with real X input over a known
# colour, the text read back, the window closed with its close box.
# Usage: e2e.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true

start_program "$exe" Ravlin
check_eq "text at start" FFFFFF "$(probe text Ravlin class:Edit)"

click_in Ravlin class:Edit 5 5                 # the text box gets the keyboard
xdotool mousemove 20 20                 # bare desktop, painted #336699
xdotool key F2
sleep 1
check_eq "sampled text" 996633 "$(probe text Ravlin class:Edit)"
xdotool key F2
sleep 0.5
xdotool mousemove 40 40
sleep 0.5
check_eq "text after sampling stopped" 996633 "$(probe text Ravlin class:Edit)"

# Help on F1, closed again with Esc.
click_in Ravlin class:Edit 5 5
xdotool key F1
probe wait "Ravlin Help" 10000 || fail "F1 opened no help window"
sleep 0.5
[ -n "${UTIL_SCREENSHOTS:-}" ] && screenshot "$UTIL_SCREENSHOTS/ravlin-help.png"
read -r hl ht hr hb < <(probe rect "Ravlin Help")
xdotool mousemove $(((hl + hr) / 2)) $(((ht + hb) / 2)) key Escape
probe gone "Ravlin Help" 10000 || fail "Esc did not close the help window"
echo "ok: F1 opens help, Esc closes it"

read -r l t r b < <(probe rect Ravlin)
click_in Ravlin "" -14 14               # the close box
probe gone Ravlin 10000 || fail "the window did not close"
wait $pid || true
check_eq "Top saved" "$((t * 15))" "$(reg_value "$key\\Options" Top)"
check_eq "Left saved" "$((l * 15))" "$(reg_value "$key\\Options" Left)"
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin end-to-end: passed"
