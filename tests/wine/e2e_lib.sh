# Shared by the end-to-end scripts: run the real programs under Wine on the
# test display and drive them with real X input.
set -euo pipefail
: "${UTIL_WINE_DIR:?}" "${UTIL_WINE_LOADER:?}"
export DISPLAY=$(cat "$UTIL_WINE_DIR/display")
export WINEPREFIX=$UTIL_WINE_DIR/prefix-96 WINEDEBUG=-all WINELOADER=$UTIL_WINE_LOADER

wine_run() { "$UTIL_WINE_LOADER" "$@"; }
probe() { wine_run "$PROBE" "$@" | tr -d '\r'; }
# Starts a program in the background with its pid in $pid. The loader is
# started directly, not through wine_run: $! is then the program's own
# process (the loader becomes it), not a subshell that would outlive a kill.
run_bg() {  # <exe> [arguments...]
  "$UTIL_WINE_LOADER" "$@" >/dev/null 2>&1 &
  pid=$!
}
# Starts a program, killed when the script ends (unless the script has an
# exit trap of its own), and waits until its window is shown.
start_program() {  # <exe> <caption>
  run_bg "$1"
  [ -n "$(trap -p EXIT)" ] || trap '[ -z "${pid:-}" ] || kill -9 $pid 2>/dev/null || true' EXIT
  probe shown "$2" 20000 || fail "$1 showed no window \"$2\""
}
fail() { echo "FAIL: $*" >&2; exit 1; }
check_eq() {  # <what> <expected> <actual>
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected '$2', got '$3'"; fi
}

# The one way these scripts wait: for a condition, with a deadline. A fixed
# sleep is kept only before checking that something did not happen.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# poll <ms> <command...>: runs the command every tenth of a second until it
# succeeds; false once <ms> have passed without.
poll() {
  local deadline
  deadline=$(($(now_ms) + $1))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# wait_eq <what> <expected> <ms> <command...>: polls until the command prints
# <expected>; fails with what it printed last.
wait_eq() {
  local what=$1 expected=$2 ms=$3
  shift 3
  _last=
  _prints() { _last=$("$@"); [ "$_last" = "$expected" ]; }
  if poll "$ms" _prints "$@"; then echo "ok: $what"; else fail "$what: expected '$expected', got '$_last' within $ms ms"; fi
}
# wait_exit <ms> [status]: waits at most <ms> for the program in $pid to end
# (Wine takes a few seconds after the process's own end) and checks the
# status it ended with, 0 when not given.
wait_exit() {
  local ms=$1 want=${2:-0} status=0
  _ended() { ! kill -0 "$pid" 2>/dev/null; }
  poll "$ms" _ended || fail "the program was still running $ms ms later"
  wait "$pid" || status=$?
  pid=
  check_eq "the program's exit status" "$want" "$status"
}
# The screen's colour at a point, RRGGBB, as X shows it.
pixel_at() {  # <x> <y>
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 | tr -d '#'
}
reg_value() {  # <key> <value>: the data of a REG_SZ value, or nothing
  wine_run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { print $3 }'
}
# Clicks at a point of a window's rectangle: <caption> [id] <dx> <dy> from its top left,
# or negative from its right/bottom.
click_in() {
  local caption=$1 id=$2 dx=$3 dy=$4 l t r b x y
  read -r l t r b < <(probe rect "$caption" $id)
  if [ "$dx" -lt 0 ]; then x=$((r + dx)); else x=$((l + dx)); fi
  if [ "$dy" -lt 0 ]; then y=$((b + dy)); else y=$((t + dy)); fi
  xdotool mousemove "$x" "$y" click 1
}
# Moves the pointer to the middle of a control whose colour there is not
# <avoid> (RRGGBB), and prints that colour: for checking that something that
# follows the pointer no longer does.
move_over_other_colour() {  # <caption> <control> <avoid>
  local l t r b x y colour
  read -r l t r b < <(probe rect "$1" "$2")
  x=$(((l + r) / 2)) y=$(((t + b) / 2))
  colour=$(pixel_at $x $y)
  [ -n "$colour" ] && [ "$colour" != "$3" ] || fail "no colour other than #$3 at $x,$y of $1 $2 ('$colour')"
  xdotool mousemove $x $y
  echo "$colour"
}
screenshot() { import -window root "$1" 2>/dev/null || true; }
