#!/bin/bash
# The real ravlin.exe under Wine with real X input: the loupe over a window
# of known one-pixel patterns.
#
# What it covers:
# - F2 shows the loupe (by default), beside the pointer and never under it;
#   its name is the sampled pixel's coordinates, and it follows the real
#   pointer moved by X, not only at the sampling tick's next reading.
# - The arrow keys (real key presses) move the pointer by one pixel, Shift +
#   arrow by ten, and the text shows the new pixel: on a one-pixel
#   checkerboard every single step changes it.
# - The sampled pixel is never the loupe's: all along, the text shows the
#   pattern's colour under the pointer.
# - The loupe is gone after F2, after the close box, after Exit (while the
#   process may still be ending) and after the process is killed.
# - With UTIL_SCREENSHOTS set, a picture of the loupe over the pattern.
# Usage: e2e_loupe.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
loupe=class:RavlinLoupe

# The pattern: at 100,100, 200 pixels square; left half a checkerboard,
# dark (#204060) where x + y is even; right half grey with red lines at
# x = 250 and y = 200.
wine_run "$PROBE" pattern 100 100 200 200 >/dev/null 2>&1 &
pattern=$!
trap 'kill -9 $pattern ${pid:-} 2>/dev/null || true' EXIT
probe shown Pattern 20000 || fail "the pattern window did not open"

# The value ravlin shows for a screen point over the pattern, in its default
# notation (blue, green, red).
expected() {  # <x> <y>
  local x=$(($1 - 100)) y=$(($2 - 100))
  if [ "$x" -lt 100 ]; then
    if [ $(((x + y) % 2)) -eq 0 ]; then echo 604020; else echo A0C0E0; fi
  elif [ "$x" -eq 150 ] || [ "$y" -eq 100 ]; then echo 0000FF
  else echo 808080; fi
}
pointer() { xdotool getmouselocation | sed 's/x:\([-0-9]*\) y:\([-0-9]*\) .*/\1, \2/'; }
# The loupe's rectangle holds neither the pointer nor the piece it shows
# (15 pixels across at the default zoom, so 7 either side).
clear_of_pointer() {  # <what>
  local l t r b x y
  read -r l t r b < <(probe rect $loupe)
  read -r x y < <(pointer | tr -d ,)
  if [ $((x + 7)) -ge "$l" ] && [ $((x - 7)) -lt "$r" ] && [ $((y + 7)) -ge "$t" ] && [ $((y - 7)) -lt "$b" ]; then
    fail "$1: the loupe at $l $t $r $b covers what it shows around $x $y"
  fi
  echo "ok: $1: the loupe is clear of the pointer"
}

start_sampling() {  # the text box takes the keyboard, the pointer goes to the pattern, F2
  start_program "$exe" Ravlin
  click_in Ravlin class:Edit 5 5
  xdotool mousemove 140 150
  xdotool key F2
  probe shown $loupe 10000 || fail "F2 showed no loupe"
}

start_sampling
wait_eq "the loupe names the pointer's pixel" "140, 150" 4000 probe text $loupe
wait_eq "the text shows that pixel" "$(expected 140 150)" 4000 probe text Ravlin class:Edit
clear_of_pointer "over the checkerboard"

# Real pointer moves: the loupe follows.
for at in "163 171" "250 140" "220 200" "260 230"; do
  read -r x y <<<"$at"
  xdotool mousemove "$x" "$y"
  wait_eq "the loupe follows to $x, $y" "$x, $y" 4000 probe text $loupe
  wait_eq "sampled at $x, $y" "$(expected "$x" "$y")" 4000 probe text Ravlin class:Edit
  clear_of_pointer "at $x, $y"
done

# Real arrow keys: one pixel, ten with Shift, on the checkerboard and across
# the red line. Keys come at a person's pace: under Wine the pointer event
# of one move, arriving late, can put back a move made right after it.
xdotool mousemove 150 150
wait_eq "back on the checkerboard" "150, 150" 4000 pointer
x=150 y=150
for step in "Right 1 0" "Right 1 0" "Down 0 1" "Left -1 0" "Up 0 -1" "shift+Right 10 0" "shift+Down 0 10" \
  "shift+Left -10 0" "shift+Up 0 -10"; do
  read -r k dx dy <<<"$step"
  xdotool key "$k"
  x=$((x + dx)) y=$((y + dy))
  wait_eq "$k: the text shows $x, $y" "$(expected "$x" "$y")" 4000 probe text Ravlin class:Edit
  wait_eq "$k: the loupe shows $x, $y" "$x, $y" 4000 probe text $loupe
  wait_eq "$k: X's pointer at $x, $y" "$x, $y" 4000 pointer
  sleep 0.2
done
xdotool mousemove 249 160
wait_eq "left of the red line" "249, 160" 4000 probe text $loupe
for step in "Right 250 0000FF" "Right 251 808080" "Left 250 0000FF"; do
  read -r k x want <<<"$step"
  xdotool key "$k"
  wait_eq "$k over the red line: the loupe" "$x, 160" 4000 probe text $loupe
  wait_eq "$k over the red line to $x" "$want" 4000 probe text Ravlin class:Edit
  wait_eq "$k: X's pointer at $x" "$x, 160" 4000 pointer
  sleep 0.2
done

if [ -n "${UTIL_SCREENSHOTS:-}" ]; then
  xdotool mousemove 150 151
  wait_eq "the loupe over the checkerboard" "150, 151" 4000 probe text $loupe
  sleep 0.3
  screenshot "$UTIL_SCREENSHOTS/ravlin-loupe-screen.png"
fi

xdotool key F2
probe hidden $loupe 10000 || fail "F2 left the loupe on the screen"
echo "ok: F2 hides the loupe"
read -r x y < <(pointer | tr -d ,)
check_eq "sampling stopped at the last pixel" "$(expected "$x" "$y")" "$(probe text Ravlin class:Edit)"

# Every way of ending: the close box, Exit, the process killed.
xdotool key F2
probe shown $loupe 10000 || fail "F2 showed no loupe again"
click_in Ravlin "" -14 14
probe gone $loupe 10000 || fail "the close box left the loupe"
probe gone Ravlin 10000 || fail "the window did not close"
wait_exit 20000
echo "ok: the close box takes the loupe"

wine_run reg add "$key\\Options" /v Window /d 1 /f >/dev/null 2>&1  # Exit shows in the expanded window
start_sampling
read -r l t r b < <(probe rect Ravlin text:Exit)
xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
probe gone $loupe 10000 || fail "Exit left the loupe"
echo "ok: Exit takes the loupe"
wait_exit 20000

start_sampling
kill -9 "$pid"
wait_exit 20000 137                     # killed by SIGKILL
probe gone $loupe 20000 || fail "the killed process left the loupe"
echo "ok: the end of the process takes the loupe"
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin's loupe end-to-end: passed"
