#!/bin/bash
# The real quorrin.exe under Wine: the link clicked with real X input opens
# its address through the shell and Wine's browser launcher, which for this
# test starts a small script that records what it was given instead of a
# browser. Nothing reaches the internet.
# Usage: e2e.sh <quorrin.exe> <winprobe.exe>
exe=$1 PROBE=$2
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

caption="Open a URL into the Default Internet Browser"
address="https://www.example.org/"
link=class:UtilLabel#1  # the link is the window's first label

work=$(mktemp -d)
record=$work/opened
browser=$work/browser.sh
# One line per start of the "browser", its arguments separated by tabs.
cat >"$browser" <<SCRIPT
#!/bin/sh
( IFS='	'; printf '%s\n' "\$*" ) >>"$record"
SCRIPT
chmod +x "$browser"

# Wine's own setting, saved and put back exactly as it was.
key='HKCU\Software\Wine\WineBrowser'
saved=$(wine_run reg query "$key" /v Browsers 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Browsers *REG_SZ *//p') && had_value=1 || had_value=0
[ -n "$saved" ] || had_value=0
key_existed=0
wine_run reg query "$key" >/dev/null 2>&1 && key_existed=1
restore() {
  if [ "$had_value" = 1 ]; then
    wine_run reg add "$key" /v Browsers /d "$saved" /f >/dev/null 2>&1 || true
  elif [ "$key_existed" = 1 ]; then
    wine_run reg delete "$key" /v Browsers /f >/dev/null 2>&1 || true
  else
    wine_run reg delete "$key" /f >/dev/null 2>&1 || true
  fi
}
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  restore
  rm -rf "$work"
}
trap cleanup EXIT
# The first program named is the one winebrowser starts: a Unix path.
wine_run reg add "$key" /v Browsers /d "$browser" /f >/dev/null 2>&1 || fail "could not set the browser"

run_bg "$exe"
probe shown "$caption" 20000 || fail "the window did not open"
wait_eq "link text" "$address" 5000 probe text "$caption" $link

read -r l t r b < <(probe rect "$caption" $link)
xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1

# The shell and the launcher take their time; wait for the first start, then
# a little longer so that a second one would have shown.
started() { [ -s "$record" ]; }
poll 15000 started || fail "the browser was not started"
sleep 2                                 # for a second start that must not come
check_eq "browser started once with the address" "$address" "$(cat "$record")"

# A click beside the link opens nothing more.
click_in "$caption" "" -20 -20
sleep 2                                 # for a start that must not come
check_eq "nothing more after a click on the background" 1 "$(wc -l <"$record")"

click_in "$caption" "" -14 14           # the close box
probe gone "$caption" 10000 || fail "the window did not close"
# Closing the window ends the program.
wait_exit 20000
echo "quorrin end-to-end: passed"
