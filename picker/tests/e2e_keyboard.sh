#!/bin/bash
# The real ravlin.exe under Wine, walked with real X key input: Tab reaches
# every control in order, arrows walk the notations with the focus staying
# in the group, Space works a button, and a screen reader in another process
# reads the controls by role and name.
# Usage: e2e_keyboard.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
wine_run reg add "$key\\Options" /v Window /d 1 /f >/dev/null 2>&1   # the whole window

# The control with the keyboard once input has settled: waits up to 5 s for
# the one expected, then says which has it.
focus_after() {  # <expected id>
  _focus_is() { _focus=$(probe focus Ravlin); [ "$_focus" = "$1" ]; }
  poll 5000 _focus_is "$1" || true
  echo "$_focus"
}

start_program "$exe" Ravlin
# However the script ends, the window is closed (the background job is a
# shell, not the program) and the settings go.
finish() {
  probe post Ravlin 0 0x10 0 0 >/dev/null 2>&1 && probe gone Ravlin 10000 >/dev/null 2>&1
  if [ -n "${pid:-}" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  wine_run reg delete "$key" /f >/dev/null 2>&1 || true
}
trap finish EXIT
check_eq "the text box has the focus at start" 100 "$(focus_after 100)"

# Ids: 100 text, 101 swatch, 102 size toggle, 103-108 notations, 109 Choose,
# 110 Stay On Top, 111 Help, 112 About, 113 Exit.
click_in Ravlin class:Edit 5 5
walk=""
for id in 101 102 105 109 110 111 112 113 100; do
  xdotool key Tab
  walk="$walk $(focus_after $id)"
done
check_eq "Tab walks every stop and comes round" " 101 102 105 109 110 111 112 113 100" "$walk"

# Three more Tabs: the selected notation; arrows then walk the group.
xdotool key Tab Tab Tab
check_eq "on the selected notation" 105 "$(focus_after 105)"
xdotool key Down
check_eq "Down: the focus stays in the group" 106 "$(focus_after 106)"
check_eq "and the text follows (decimal white)" 16777215 "$(probe text Ravlin class:Edit)"
xdotool key Down
check_eq "Down again" 107 "$(focus_after 107)"
check_eq "octal white" " 77777777" "$(probe text Ravlin class:Edit)"
xdotool key Up Up
check_eq "back to hex" 105 "$(focus_after 105)"

# Stay On Top with Space, from where Tab puts the focus.
xdotool key Tab Tab
check_eq "on Stay On Top" 110 "$(focus_after 110)"
xdotool key space
wait_eq "Space ticks it: the window is topmost" "1 1 1" 5000 probe state Ravlin

# What a screen reader in another process reads.
read_acc() { probe acc Ravlin "$1" | cut -d'|' -f1-2; }
check_eq "size toggle" "check button|Compact" "$(read_acc 102)"
check_eq "text box" "text|Colour value" "$(read_acc 100)"
check_eq "swatch" "graphic|Swatch" "$(read_acc 101)"
check_eq "a notation" "radio button|Octal" "$(read_acc 107)"

xdotool key alt+F4                      # closed from the keyboard too
probe gone Ravlin 10000 || fail "Alt+F4 did not close the window"
wait_exit 20000
echo "ravlin keyboard end-to-end: passed"
