#!/bin/bash
# The real ravlin.exe under Wine with real X keys: what it says of a colour.
#
# What it covers:
# - The text box's description, as a screen reader reads it, names the
#   sampled colour when sampling stops (F2 hands the text box the focus).
# - F4 while sampling steps the square: 3 x 3 over a one-pixel checkerboard
#   shows the mean of 5 of one colour and 4 of the other, 5 x 5 of 13 and
#   12; back to one pixel; the choice is stored as "Average".
# - Ctrl+P pins the colour; the description then carries the contrast
#   against it; Ctrl+P again unpins it. Nothing is typed into the text box.
# - With UTIL_SCREENSHOTS set, a picture of the loupe with the name and the
#   contrast line.
# Usage: e2e_colour_info.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
loupe=class:RavlinLoupe

# The pattern at 100,100, 200 pixels square: left half a checkerboard, dark
# (#204060) where x + y is even, light (#E0C0A0) elsewhere; right half grey
# (#808080) with red lines at x = 250 and y = 200.
wine_run "$PROBE" pattern 100 100 200 200 >/dev/null 2>&1 &
pattern=$!
trap 'kill -9 $pattern ${pid:-} 2>/dev/null || true' EXIT
probe shown Pattern 20000 || fail "the pattern window did not open"

start_program "$exe" Ravlin
click_in Ravlin class:Edit 5 5
xdotool mousemove 140 150      # 140 + 150 even: a dark pixel
xdotool key F2
probe shown $loupe 10000 || fail "F2 showed no loupe"
wait_eq "one pixel: the dark one" "604020" 4000 probe text Ravlin class:Edit

# Means worked out by hand, in the default notation (blue, green, red):
# 3 x 3, 5 dark and 4 light: red (5*32 + 4*224)/9 = 117.3, green 120.9,
# blue 124.4 -> 7C7975; 5 x 5, 13 dark and 12 light: red 124.16, green
# 125.44, blue 126.72 -> 7F7D7C.
for step in "3 7C7975" "5 7F7D7C" "1 604020"; do
  read -r side want <<<"$step"
  xdotool key F4
  wait_eq "F4: $side x $side" "$want" 4000 probe text Ravlin class:Edit
  wait_eq "stored as $side" "$side" 4000 reg_value "$key\\Options" Average
done
xdotool key F4
wait_eq "3 x 3 again" "7C7975" 4000 probe text Ravlin class:Edit

# Stop on the grey ground, read the name there, pin it.
xdotool mousemove 220 150
wait_eq "the grey ground" "808080" 4000 probe text Ravlin class:Edit
xdotool key F2
probe hidden $loupe 10000 || fail "F2 left the loupe"
wait_eq "the name, as a screen reader reads it" "grey (gray)" 4000 probe desc Ravlin class:Edit
xdotool key ctrl+p
wait_eq "pinned: the contrast against itself" "grey (gray); contrast 1.00:1 with grey, fails" 4000 \
  probe desc Ravlin class:Edit
check_eq "Ctrl+P typed nothing" "808080" "$(probe text Ravlin class:Edit)"

# Sampling again, 3 x 3 across the red line: 3 red, 6 grey: red
# (3*255 + 6*128)/9 = 170.3, green and blue 6*128/9 = 85.3 -> 5555AA.
xdotool key F2
probe shown $loupe 10000 || fail "F2 showed no loupe again"
xdotool mousemove 250 150
wait_eq "the red line, 3 x 3" "5555AA" 4000 probe text Ravlin class:Edit

if [ -n "${UTIL_SCREENSHOTS:-}" ]; then
  xdotool key F4 F4      # 5 x 5, then one pixel
  wait_eq "one pixel of red" "0000FF" 4000 probe text Ravlin class:Edit
  sleep 0.3
  screenshot "$UTIL_SCREENSHOTS/ravlin-loupe-names-screen.png"
  xdotool key F4
  wait_eq "3 x 3 again" "5555AA" 4000 probe text Ravlin class:Edit
fi

# #AA5555 against #808080: luminances 0.1570 and 0.2159, (0.2159 + 0.05) /
# (0.1570 + 0.05) = 1.284, cut to 1.28.
xdotool key F2
probe hidden $loupe 10000 || fail "F2 left the loupe"
wait_eq "the name and the contrast with the pinned grey" "greyish red; contrast 1.28:1 with grey, fails" 4000 \
  probe desc Ravlin class:Edit
xdotool key ctrl+p
wait_eq "unpinned" "greyish red" 4000 probe desc Ravlin class:Edit
check_eq "Ctrl+P typed nothing" "5555AA" "$(probe text Ravlin class:Edit)"

click_in Ravlin "" -14 14
probe gone Ravlin 10000 || fail "the window did not close"
wait_exit 20000
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin's colour names, contrast and average end-to-end: passed"
