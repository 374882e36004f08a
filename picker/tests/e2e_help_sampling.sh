#!/bin/bash
# The real ravlin.exe under Wine with real X input: help opened with F1 while
# sampling keeps the keyboard. PgDn scrolls it and Esc closes it while the
# main window goes on sampling behind it.
# Usage: e2e_help_sampling.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

text=class:Edit help='Ravlin Help'
key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true

start_program "$exe" Ravlin

click_in Ravlin $text 5 5               # the text box gets the keyboard
xdotool mousemove 20 20                 # bare desktop, painted #336699
xdotool key F2
wait_eq "sampled text" 996633 5000 probe text Ravlin $text

xdotool key F1
probe shown "$help" 10000 || fail "F1 opened no help window"
sleep 1                                 # ten ticks with help in front, none of which may scroll it
check_eq "help at its top" 0 "$(probe line "$help" 0)"
xdotool key Next
scrolled() { [ "$(probe line "$help" 0)" -gt 0 ]; }
poll 5000 scrolled || fail "PgDn did not reach the help window (first visible line: $(probe line "$help" 0))"
echo "ok: PgDn scrolls help while sampling (first visible line $(probe line "$help" 0))"

# Still sampling: the pointer over help, then back on the desktop.
read -r hl ht hr hb < <(probe rect "$help")
xdotool mousemove $(((hl + hr) / 2)) $(((ht + hb) / 2))
not_desktop() { over=$(probe text Ravlin $text); [ -n "$over" ] && [ "$over" != 996633 ]; }
poll 5000 not_desktop || fail "sampling stopped under help (text '$over')"
echo "ok: sampled over help: $over"
xdotool mousemove 20 20
wait_eq "sampled over the desktop again" 996633 5000 probe text Ravlin $text

xdotool key Escape
probe gone "$help" 10000 || fail "Esc did not close the help window"
echo "ok: Esc closes help while sampling"
wait_eq "selection after help" "0 6" 5000 probe sel Ravlin $text

# The keyboard is back in the main window: F2 there stops sampling, so the
# text stays as it was over another colour.
# Wine reads the keys from X in its own time, and in order: once End has
# moved the caret, F2 before it has been handled too.
xdotool key F2 End
wait_eq "F2 and End handled" "6 6" 5000 probe sel Ravlin $text
other=$(move_over_other_colour Ravlin class:Button#1 336699)
sleep 0.5                               # five ticks' time, if it still sampled
check_eq "F2 after help stopped sampling (over #$other)" 996633 "$(probe text Ravlin $text)"

click_in Ravlin "" -14 14               # the close box
probe gone Ravlin 10000 || fail "the window did not close"
wait_exit 20000
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin help while sampling, end-to-end: passed"
