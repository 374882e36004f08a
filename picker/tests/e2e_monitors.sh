#!/bin/bash
# The real ravlin.exe under Wine on two monitors, with real X input.
#
# What it covers:
# - Wine reports both monitors (checked first, exactly, with
#   EnumDisplayMonitors), in two layouts: the second monitor right of the main
#   one (coordinates beyond the main one's size), and left of and above it
#   (negative x and y).
# - Sampling: F2 pressed over ravlin, the real pointer moved onto a single
#   pixel of its own colour on the second monitor: ravlin shows that colour,
#   and the pixel beside it its own, so the pointer position and the desktop
#   DC agree on the exact pixel there (an offset of one pixel fails).
# - The loupe: it names the patch's pixel by its coordinates (negative ones
#   on a monitor left of and above the main one), sits wholly on the
#   pointer's monitor and clear of the pointer; an arrow key steps the
#   pointer across the boundary between the monitors, one pixel, and back,
#   and the text and the loupe follow at once.
# - Places: a stored position on the second monitor is kept, and the About
#   window opens centred on that monitor's work area, not the main one's; a
#   stored position where a monitor was but is no more opens the window
#   centred on the main monitor, whole.
# What it cannot cover: Wine gives every monitor the same DPI, so a second
# monitor at another scale is not exercised here.
# Usage: e2e_monitors.sh <ravlin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"
. "$(dirname "$0")/../../tests/wine/two_monitors.sh"

key='HKCU\Software\ravlin'
main_colour='#203040' second_colour='#4080C0' patch_colour='#C01020'

# The value ravlin shows in its default notation: the COLORREF, 00BBGGRR.
shown() { local c=${1#\#}; echo "${c:4:2}${c:2:2}${c:0:2}"; }

# inside <what> <caption> <left top right bottom>: the window lies wholly in that rectangle.
inside() {
  local l t r b
  read -r l t r b < <(probe rect "$2")
  if [ "$l" -lt "$3" ] || [ "$t" -lt "$4" ] || [ "$r" -gt "$5" ] || [ "$b" -gt "$6" ]; then
    fail "$1: $2 at $l $t $r $b, not inside $3 $4 $5 $6"
  fi
  echo "ok: $1"
}

# one_layout <what> <main WxH+X+Y> <second WxH+X+Y> <expected monitors> <patch x> <patch y>
#            <boundary x> <boundary y> <key across> <key back>
# (the patch in Windows screen coordinates, on the second monitor; the
# boundary point the main monitor's pixel next to the second one, and the
# virtual keys that step across and back)
one_layout() {
  local what=$1 main=$2 second=$3 expected=$4 px=$5 py=$6
  local second_area
  second_area=$(echo "$expected" | cut -d'|' -f2 | cut -d' ' -f1-4)
  mm_layout "$main" "$second"
  check_eq "$what: monitors Wine reports" "$expected" "$(probe monitors - | tr '\n' '|')"

  # The X screen: one colour on the main monitor, another on the second one,
  # and a single pixel of a third colour there.
  local sw=${second%%x*} rest=${second#*x}
  local sh=${rest%%+*} at=${rest#*+}
  local sx=${at%+*} sy=${at#*+}
  convert -size "$(xdpyinfo | awk '/dimensions:/ { print $2 }')" "xc:$main_colour" \
    -fill "$second_colour" -draw "rectangle $sx,$sy $((sx + sw - 1)),$((sy + sh - 1))" \
    -fill "$patch_colour" -draw "point $(x_of "$px"),$(y_of "$py")" "$mm_dir/root.png"
  display -window root "$mm_dir/root.png" >/dev/null 2>&1 || true

  start_ravlin
  local l t r b
  read -r l t r b < <(probe rect Ravlin class:Edit)
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove "$(x_of $((l + 5)))" "$(y_of $((t + 5)))"
  sleep 0.3                             # nothing shows when Wine has seen the X focus move
  xdotool key F2
  xdotool mousemove "$(x_of "$px")" "$(y_of "$py")"
  wait_eq "$what: the patch's pixel at $px,$py" "$(shown "$patch_colour")" 4000 probe text Ravlin class:Edit
  xdotool mousemove "$(x_of $((px + 1)))" "$(y_of "$py")"
  wait_eq "$what: the pixel right of it" "$(shown "$second_colour")" 4000 probe text Ravlin class:Edit
  # The loupe frames that pixel, named by its coordinates, and sits on the
  # pointer's monitor, clear of the pointer.
  xdotool mousemove "$(x_of "$px")" "$(y_of "$py")"
  wait_eq "$what: the loupe names the patch's pixel" "$px, $py" 4000 probe text class:RavlinLoupe
  inside "$what: the loupe on the second monitor" class:RavlinLoupe $second_area
  local ll lt lr lb
  read -r ll lt lr lb < <(probe rect class:RavlinLoupe)
  # Read back from the X screen: the loupe's middle square (at the default
  # 8x, 15 pixels across, inside a one-pixel border, centred across the
  # loupe, whose lines may be wider) is the patch's colour, the square beside
  # it the second monitor's.
  import -window root "$mm_dir/loupe.png" 2>/dev/null || fail "no screenshot"
  local mx=$((ll + (lr - ll - 15 * 8) / 2 + 7 * 8 + 4)) my=$((lt + 1 + 7 * 8 + 4)) colour
  colour=$(convert "$mm_dir/loupe.png" -format "#%[hex:u.p{$(x_of "$mx"),$(y_of "$my")}]" info:)
  check_eq "$what: the loupe's middle square" "$patch_colour" "$colour"
  colour=$(convert "$mm_dir/loupe.png" -format "#%[hex:u.p{$(x_of $((mx + 8))),$(y_of "$my")}]" info:)
  check_eq "$what: the loupe's square right of it" "$second_colour" "$colour"
  if [ "$px" -ge "$((ll - 7))" ] && [ "$px" -lt "$((lr + 7))" ] && [ "$py" -ge "$((lt - 7))" ] && [ "$py" -lt "$((lb + 7))" ]; then
    fail "$what: the loupe at $ll $lt $lr $lb is not clear of $px $py"
  fi
  # An arrow key crosses the boundary between the monitors pixel by pixel.
  local bx=$7 by=$8 vk=$9 back=${10}
  xdotool mousemove "$(x_of "$bx")" "$(y_of "$by")"
  wait_eq "$what: the main monitor's last pixel" "$(shown "$main_colour")" 4000 probe text Ravlin class:Edit
  probe post Ravlin class:Edit 0x0100 "$vk" 0  # WM_KEYDOWN
  wait_eq "$what: one pixel on, the second monitor" "$(shown "$second_colour")" 4000 probe text Ravlin class:Edit
  local cx=$((bx + (vk == 0x27 ? 1 : -1)))
  wait_eq "$what: the loupe went along" "$cx, $by" 4000 probe text class:RavlinLoupe
  inside "$what: the loupe followed to the second monitor" class:RavlinLoupe $second_area
  probe post Ravlin class:Edit 0x0100 "$back" 0
  wait_eq "$what: one pixel back, the main monitor" "$(shown "$main_colour")" 4000 probe text Ravlin class:Edit
  wait_eq "$what: the loupe back at the boundary" "$bx, $by" 4000 probe text class:RavlinLoupe
  xdotool mousemove "$(x_of $((l - 20)))" "$(y_of $((b + 20)))"
  wait_eq "$what: the main monitor" "$(shown "$main_colour")" 4000 probe text Ravlin class:Edit
  [ -n "${UTIL_SCREENSHOTS:-}" ] && screenshot "$UTIL_SCREENSHOTS/ravlin-monitors-$what.png"
  stop_ravlin
}

# start_ravlin [Top Left [Window]]: ravlin with only these settings stored (twips).
start_ravlin() {
  wine_run reg delete "$key" /f >/dev/null 2>&1 || true
  if [ $# -ge 2 ]; then
    wine_run reg add "$key\\Options" /v Top /d "$1" /f >/dev/null 2>&1
    wine_run reg add "$key\\Options" /v Left /d "$2" /f >/dev/null 2>&1
  fi
  [ $# -ge 3 ] && wine_run reg add "$key\\Options" /v Window /d "$3" /f >/dev/null 2>&1
  run_bg "$exe"
  probe shown Ravlin 20000 || fail "ravlin's window did not open"
}
# Closed as its close box would; the process takes seconds more to end, its
# window does not.
stop_ravlin() {
  probe post Ravlin 0 0x0010 0 0 || true  # WM_CLOSE
  probe gone Ravlin 10000 || fail "ravlin's window stayed"
  wait_exit 20000
}
# centred <what> <caption> <area left top right bottom>: the window is centred
# in the area (to a pixel), and wholly inside it.
centred() {
  local what=$1 caption=$2 al=$3 at=$4 ar=$5 ab=$6 l t r b
  read -r l t r b < <(probe rect "$caption")
  local cl=$((al + (ar - al - (r - l)) / 2)) ct=$((at + (ab - at - (b - t)) / 2))
  if [ $((l - cl)) -lt -1 ] || [ $((l - cl)) -gt 1 ] || [ $((t - ct)) -lt -1 ] || [ $((t - ct)) -gt 1 ] ||
    [ "$l" -lt "$al" ] || [ "$t" -lt "$at" ] || [ "$r" -gt "$ar" ] || [ "$b" -gt "$ab" ]; then
    fail "$what: $caption at $l $t $r $b, not centred in $al $at $ar $ab"
  fi
  echo "ok: $what"
}

mm_start 1824 1024
one_layout right 1024x768+0+0 800x600+1024+424 \
  "0 0 1024 768 0 0 1024 768 1|1024 424 1824 1024 1024 424 1824 1024 0|" 1500 700 1023 500 0x27 0x25
# Stored where the second monitor of the next layout is: on no monitor now.
start_ravlin -2250 -9000
centred "a stored place on no monitor opens on the main monitor" Ravlin 0 0 1024 768
stop_ravlin

one_layout left-above 1024x768+800+256 800x600+0+0 \
  "0 0 1024 768 0 0 1024 768 1|-800 -256 0 344 -800 -256 0 344 0|" -401 -1 0 100 0x25 0x27
# The same stored place, expanded, now on the second monitor: kept.
start_ravlin -2250 -9000 1
read -r l t r b < <(probe rect Ravlin)
check_eq "a stored place on the second monitor is kept" "-600 -150" "$l $t"
read -r l t r b < <(probe rect Ravlin text:About)
xdotool mousemove "$(x_of $((l + 10)))" "$(y_of $((t + 10)))" click 1
probe shown "About Ravlin" 10000 || fail "the About window did not open"
centred "the About window opens on the main window's monitor" "About Ravlin" -800 -256 0 344
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ravlin on two monitors end-to-end: passed"
