# Shared by the end-to-end scripts: run the real programs under Wine on the
# test display and drive them with real X input.
set -euo pipefail
: "${UTIL_WINE_DIR:?}" "${UTIL_WINE_LOADER:?}"
export DISPLAY=$(cat "$UTIL_WINE_DIR/display")
export WINEPREFIX=$UTIL_WINE_DIR/prefix-96 WINEDEBUG=-all WINELOADER=$UTIL_WINE_LOADER

wine_run() { "$UTIL_WINE_LOADER" "$@"; }
probe() { wine_run "$PROBE" "$@" | tr -d '\r'; }
# Starts a program in the background, its pid in $pid and killed when the
# script ends, and waits until its window is there.
start_program() {  # <exe> <caption>
  wine_run "$1" >/dev/null 2>&1 &
  pid=$!
  trap 'kill -9 $pid 2>/dev/null || true' EXIT
  probe wait "$2" 20000 || fail "$1 opened no window \"$2\""
  sleep 1
}
fail() { echo "FAIL: $*" >&2; exit 1; }
check_eq() {  # <what> <expected> <actual>
  if [ "$2" = "$3" ]; then echo "ok: $1"; else fail "$1: expected '$2', got '$3'"; fi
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
screenshot() { import -window root "$1" 2>/dev/null || true; }
