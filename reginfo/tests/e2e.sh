#!/bin/bash
# The real ostrel.exe under Wine: the four values put into the prefix's
# machine-wide key, the button pressed twice with real X input, the labels read
# back each time and compared with what reg.exe reports; then the close box
# ends the program. Then, with the same key empty and the NT key shaped as
# Windows 11 stores it, one more click shows the NT key's facts. The values
# of both keys are put back as they were afterwards.
# Usage: e2e.sh <ostrel.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion'
names=(RegisteredOwner RegisteredOrganization Version VersionNumber)
ntkey='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion'
ntnames=(RegisteredOwner RegisteredOrganization ProductName CurrentBuildNumber CurrentMajorVersionNumber
         CurrentMinorVersionNumber CurrentVersion UBR)
# Label1 to Label4, the first four labels in the order the window was built, and Command1.
labels=(class:UtilLabel#1 class:UtilLabel#2 class:UtilLabel#3 class:UtilLabel#4)
button=class:Button
shot=${UTIL_WINE_DIR}/ostrel-e2e.png
ntshot=${UTIL_WINE_DIR}/ostrel-e2e-windows11.png

# "<type>\t<data>" of a value as reg.exe reports it, or nothing when absent.
reg_entry() {  # <name> [key]
  { wine_run reg query "${2:-$key}" /v "$1" 2>/dev/null || true; } | tr -d '\r' |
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

# Every value the test may change, as "<key>|<name>", and what it held.
touched=()
for n in "${names[@]}"; do touched+=("$key|$n"); done
for n in "${ntnames[@]}"; do touched+=("$ntkey|$n"); done
saved=()
for t in "${touched[@]}"; do saved+=("$(reg_entry "${t#*|}" "${t%%|*}")"); done
restore() {
  local i type data k n
  for i in "${!touched[@]}"; do
    k=${touched[$i]%%|*} n=${touched[$i]#*|}
    if [ -z "${saved[$i]}" ]; then
      wine_run reg delete "$k" /v "$n" /f >/dev/null 2>&1 || true
    else
      type=${saved[$i]%%$'\t'*} data=${saved[$i]#*$'\t'}
      wine_run reg add "$k" /v "$n" /t "$type" /d "$data" /f >/dev/null 2>&1 || true
    fi
  done
}

pid=
finish() {
  local rc=$?
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  restore
  for i in "${!touched[@]}"; do
    if [ "$(reg_entry "${touched[$i]#*|}" "${touched[$i]%%|*}")" != "${saved[$i]}" ]; then
      echo "FAIL: ${touched[$i]} was not put back" >&2
      rc=1
    fi
  done
  exit "$rc"
}
trap finish EXIT

put() {  # <name> <type> <data>, or <name> alone to delete; in $key unless k= says otherwise
  local where=${k:-$key}
  if [ $# -eq 1 ]; then
    wine_run reg delete "$where" /v "$1" /f >/dev/null 2>&1 || true
  else
    wine_run reg add "$where" /v "$1" /t "$2" /d "$3" /f >/dev/null || fail "cannot set $1"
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

run_bg "$exe"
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

# Windows 11 as it stores itself: nothing in the old key, the facts in the NT
# key, with the product name still saying "Windows 10".
for n in "${names[@]}"; do put "$n"; done
k=$ntkey put RegisteredOwner REG_SZ "Grace Hopper"
k=$ntkey put RegisteredOrganization REG_SZ "Utilities Project QA"
k=$ntkey put ProductName REG_SZ "Windows 10 Pro"
k=$ntkey put CurrentBuildNumber REG_SZ 22631
k=$ntkey put CurrentMajorVersionNumber REG_DWORD 10
k=$ntkey put CurrentMinorVersionNumber REG_DWORD 0
k=$ntkey put CurrentVersion REG_SZ 6.3
k=$ntkey put UBR REG_DWORD 4602
run_bg "$exe"
probe shown ostrel 20000 || fail "the window did not open again"
read -r l t r b < <(probe rect ostrel $button)
xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
wait_eq "Windows 11: label 4" "ver. 10.0.22631.4602" 5000 probe text ostrel ${labels[3]}
want=("Grace Hopper" "Utilities Project QA" "Windows 11 Pro")
for i in 0 1 2; do check_eq "Windows 11: label $((i + 1))" "${want[$i]}" "$(probe text ostrel ${labels[$i]})"; done
xdotool mousemove 5 5
sleep 0.3                               # no tooltip in the screenshot: the pointer must leave first
screenshot "$ntshot"
probe post ostrel 0 0x10 0 0            # WM_CLOSE
wait_exit 20000
echo "ostrel end-to-end: passed"
