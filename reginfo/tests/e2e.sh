#!/bin/bash
# The real ostrel.exe under Wine: the four values put into the prefix's
# machine-wide key, the button pressed twice with real X input, the labels read
# back each time and compared with what reg.exe reports; then the close box
# ends the program. The values are put back as they were afterwards.
# Usage: e2e.sh <ostrel.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion'
names=(RegisteredOwner RegisteredOrganization Version VersionNumber)
# Label1 to Label4, the first four labels in the order the window was built, and Command1.
labels=(class:UtilLabel#1 class:UtilLabel#2 class:UtilLabel#3 class:UtilLabel#4)
button=class:Button
shot=${UTIL_WINE_DIR}/ostrel-e2e.png

# "<type>\t<data>" of a value as reg.exe reports it, or nothing when absent.
reg_entry() {  # <name>
  { wine_run reg query "$key" /v "$1" 2>/dev/null || true; } | tr -d '\r' |
    awk -v v="$1" 'index($0, "    " v "    ") == 1 {
      rest = substr($0, length(v) + 9); type = rest; sub(/    .*/, "", type)
      data = substr(rest, length(type) + 5); printf "%s\t%s\n", type, data; exit }'
}

# What a label must show for the value: REG_SZ as it is, REG_DWORD in signed
# decimal, anything else and an absent value as nothing.
expected_text() {  # <name>
  local entry type data n
  entry=$(reg_entry "$1")
  type=${entry%%$'\t'*} data=${entry#*$'\t'}
  case $type in
    REG_SZ) printf '%s' "$data" ;;
    REG_DWORD) n=$((data)); [ "$n" -gt 2147483647 ] && n=$((n - 4294967296)); printf '%s' "$n" ;;
  esac
}

saved=()
for n in "${names[@]}"; do saved+=("$(reg_entry "$n")"); done
restore() {
  local i type data
  for i in "${!names[@]}"; do
    if [ -z "${saved[$i]}" ]; then
      wine_run reg delete "$key" /v "${names[$i]}" /f >/dev/null 2>&1 || true
    else
      type=${saved[$i]%%$'\t'*} data=${saved[$i]#*$'\t'}
      wine_run reg add "$key" /v "${names[$i]}" /t "$type" /d "$data" /f >/dev/null 2>&1 || true
    fi
  done
}

pid=
finish() {
  local rc=$?
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  restore
  for i in "${!names[@]}"; do
    if [ "$(reg_entry "${names[$i]}")" != "${saved[$i]}" ]; then
      echo "FAIL: ${names[$i]} was not put back" >&2
      rc=1
    fi
  done
  exit "$rc"
}
trap finish EXIT

put() {  # <name> <type> <data>, or <name> alone to delete
  if [ $# -eq 1 ]; then
    wine_run reg delete "$key" /v "$1" /f >/dev/null 2>&1 || true
  else
    wine_run reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null || fail "cannot set $1"
  fi
}

# Presses the button where X puts the pointer, then waits until Label4, which
# is written last, shows what it should.
press_and_compare() {  # <round>
  local want4 i got
  want4="ver. $(expected_text VersionNumber)"
  read -r l t r b < <(probe rect ostrel $button)
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
  wait_eq "$1: ${names[3]}" "$want4" 5000 probe text ostrel ${labels[3]}
  for i in 0 1 2; do
    check_eq "$1: ${names[$i]}" "$(expected_text "${names[$i]}")" "$(probe text ostrel ${labels[$i]})"
  done
}

put RegisteredOwner REG_SZ "Grace Hopper"
put RegisteredOrganization REG_SZ "Utilities Project QA"
put Version REG_SZ "Windows 95"
put VersionNumber REG_SZ "4.00.950"

wine_run "$exe" >/dev/null 2>&1 &
pid=$!
probe shown ostrel 20000 || fail "the window did not open"
for i in 0 1 2; do check_eq "${names[$i]} before the click" "" "$(probe text ostrel ${labels[$i]})"; done
check_eq "button caption" "Get the infos from the system registry !" "$(probe text ostrel $button)"

press_and_compare "first click"
check_eq "owner shown" "Grace Hopper" "$(probe text ostrel ${labels[0]})"
screenshot "$shot"

# Second click after the values changed: a number, a missing value, a shorter text.
put RegisteredOwner REG_SZ "Bo"
put Version REG_DWORD 0xffffffff
put VersionNumber
press_and_compare "second click"
check_eq "number shown in signed decimal" "-1" "$(probe text ostrel ${labels[2]})"
check_eq "missing number leaves the prefix alone" "ver. " "$(probe text ostrel ${labels[3]})"

# The close box, pressed as a hand does: pointer there first, then a press
# long enough for the caption button to track it.
read -r l t r b < <(probe rect ostrel)
xdotool mousemove $((r - 14)) $((t + 14))
sleep 0.3                               # the caption button must see the pointer arrive first
xdotool mousedown 1 sleep 0.1 mouseup 1
probe gone ostrel 10000 || fail "the window did not close"
# Closing the window ends the program.
wait_exit 20000
echo "ostrel end-to-end: passed"
