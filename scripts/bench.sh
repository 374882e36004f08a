#!/bin/bash
# Measures what ravlin's sampling costs against the bare sample calls, both in
# the same run on the same display, and prints one table of ratios. Installs
# what is missing and builds what it needs; starts a display and a Wine prefix
# of its own (build/bench-wine). Not a test: it checks no figure.
#
# CPU is counted over ravlin's process, the prefix's wineserver and the X
# server, each window minus an idle window of the same length. The machine may
# be shared and noisy: compare the ratios, never the absolute times.
#
# Usage: scripts/bench.sh            BENCH_REPS (3) and BENCH_SECONDS (15)
#                                    set the repetitions and window length;
#                                    BENCH_RAVLIN=<ravlin.exe> measures that
#                                    build of ravlin instead of this tree's
set -euo pipefail
. "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"

reps=${BENCH_REPS:-3}
secs=${BENCH_SECONDS:-15}
floor_ms=1000
arch=$(runnable_arch)
loader=$(wine_loader "$arch")
programs=(picker/ravlin tray/pellock reginfo/ostrel urlopen/quorrin)

echo "Building the programs (i686 and $arch)"
configure i686 -DUTIL_TESTS=OFF
compile i686 ravlin pellock ostrel quorrin
[ -f "$root/build/$arch/CMakeCache.txt" ] || configure "$arch" -DUTIL_TESTS=OFF
compile "$arch" ravlin pellock ostrel quorrin winprobe benchtool
bin=$root/build/$arch
# BENCH_RAVLIN measures another ravlin.exe (an older build, say) the same way.
ravlin=${BENCH_RAVLIN:-$bin/picker/ravlin.exe} tool=$bin/benchtool.exe

wdir=$root/build/bench-wine
echo "Starting a display and a Wine prefix in $wdir"
bash "$root/tests/wine/start.sh" "$wdir" "$loader" >/dev/null
export DISPLAY=$(cat "$wdir/display")
export WINEPREFIX=$wdir/prefix-96 WINEDEBUG=-all WINELOADER=$loader

started=()
cleanup() {
  local p
  for p in "${started[@]}"; do
    # Only a child of this script that is still there: never a stranger
    # that happens to have been given the same number since.
    [ "$(ps -o ppid= -p "$p" 2>/dev/null | tr -d ' ')" = "$$" ] && kill "$p" 2>/dev/null
  done
  bash "$root/tests/wine/stop.sh" "$wdir"
}
trap cleanup EXIT

# The prefix's own wineserver works in a folder named after the prefix's
# device and inode; other prefixes on this machine have servers of their own.
server_pid() {
  local want p
  want=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for p in /proc/[0-9]*; do
    case $(cat "$p/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
    [ "$(basename "$(readlink "$p/cwd" 2>/dev/null)")" = "$want" ] && { basename "$p"; return; }
  done
  return 1
}

# CPU time (user and system) in nanoseconds of every thread of the processes:
# the scheduler's count, since utime and stime in /proc/<pid>/stat come in
# 10 ms steps, too coarse for a tick that costs well under one.
cpu_ns() {
  local total=0 p f v
  for p in "$@"; do
    if [ -r "/proc/$p/schedstat" ]; then
      for f in /proc/"$p"/task/*/schedstat; do
        read -r v _ <"$f" 2>/dev/null || v=0
        total=$((total + v))
      done
    else
      v=$(sed 's/.*) //' "/proc/$p/stat" | awk '{ print $12 + $13 }')
      total=$((total + v * 1000000000 / $(getconf CLK_TCK)))
    fi
  done
  echo "$total"
}

# window <seconds> <pid...>: "<CPU ns> <wall ns>" the processes spent.
window() {
  local s=$1 a b t0 t1
  shift
  t0=$(date +%s%N)
  a=$(cpu_ns "$@")
  sleep "$s"
  b=$(cpu_ns "$@")
  t1=$(date +%s%N)
  echo "$((b - a)) $((t1 - t0))"
}

# The scenery: a gradient over the top of the screen, a new colour in every
# column, and a bare window whose timer only samples.
"$loader" "$tool" gradient 0 0 1024 300 </dev/null >/dev/null 2>&1 &
started+=($!)
"$loader" "$tool" ticker </dev/null >/dev/null 2>&1 &
ticker=$!
started+=("$ticker")
still_x=512 y=150 still_text=802000  # the colour of that column, as ravlin writes it
xdotool mousemove $still_x $y
# A notation chosen once, as in any copy in use: the tick reads it back.
"$loader" reg delete 'HKCU\Software\ravlin' /f >/dev/null 2>&1 || true
"$loader" reg add 'HKCU\Software\ravlin\Options' /v Style /d 2 /f >/dev/null 2>&1

# launch: starts ravlin (its pid in rpid) and puts the seconds from the
# start to its visible window in start_s.
launch() {
  local line t0 t1 out
  coproc WATCH { exec "$loader" "$tool" watch Ravlin 30000 2>/dev/null; }
  exec {out}<&"${WATCH[0]}"
  read -r line <&"$out"
  t0=$(date +%s.%N)
  "$loader" "$ravlin" </dev/null >/dev/null 2>&1 &
  rpid=$!
  started+=("$rpid")
  read -r t1 <&"$out" || { echo "ravlin showed no window" >&2; exit 1; }
  exec {out}<&-
  wait "$WATCH_PID" 2>/dev/null || true
  start_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
}
close_ravlin() {
  "$loader" "$bin/winprobe.exe" post Ravlin 0 0x10 0 0 >/dev/null 2>&1 || true  # WM_CLOSE
  for _ in $(seq 150); do kill -0 "$rpid" 2>/dev/null || break; sleep 0.1; done
  wait "$rpid" 2>/dev/null || true
}

echo "Start to window (one start to warm up, then $reps)"
launch
close_ravlin
starts=()
for i in $(seq "$reps"); do
  launch
  starts+=("$start_s")
  close_ravlin
done

launch
sleep 2
server=$(server_pid) || { echo "no wineserver for $WINEPREFIX" >&2; exit 1; }
xvfb=$(cat "$wdir/xvfb.pid")
counted=("$rpid" "$ticker" "$server" "$xvfb")

coproc FLOOR { exec "$loader" "$tool" floor 2>/dev/null; }
floor_pid=$FLOOR_PID
exec {floor_in}>&"${FLOOR[1]}" {floor_out}<&"${FLOOR[0]}"
started+=("$floor_pid")
sleep 2
echo "go $floor_ms" >&"$floor_in"  # the first calls of a process cost more
read -r _ <&"$floor_out"

# motion <seconds>: back and forth along the gradient, a new column every
# 70 ms, so that every 100 ms tick meets a new colour; no faster, since every
# move costs the wineserver and the X server too, which the idle window
# subtracts only as well as the noise allows.
motion() {
  local args=() x=100 dx=3 i
  for ((i = 0; i < $1 * 14; i++)); do
    args+=(mousemove "$x" "$y" sleep 0.07)
    x=$((x + dx))
    if [ "$x" -ge 920 ] || [ "$x" -le 100 ]; then dx=$((-dx)); fi
  done
  xdotool "${args[@]}" &
  mover=$!
  started+=("$mover")
}

# Each window is cut into slices that alternate with their idle slices, so
# that whatever else the machine does drifts into both alike.
slices=5
slice=$(awk -v s="$secs" -v n="$slices" 'BEGIN { printf "%.2f", s / n }')
declare -A cpu wall
add() {  # <kind> "<cpu ns> <wall ns>"
  local c w
  read -r c w <<<"$2"
  cpu[$1]=$((${cpu[$1]:-0} + c))
  wall[$1]=$((${wall[$1]:-0} + w))
}
toggle() {  # <key>: switches a sampler and lets the switch itself pass
  xdotool key "$1"
  sleep 0.5
}

results=()
for i in $(seq "$reps"); do
  echo "Repetition $i of $reps: $slices slices each of idle, ravlin and sample-only, pointer still and moving; the floor"
  cpu=() wall=()
  xdotool mousemove $still_x $y
  sleep 1
  for _ in $(seq "$slices"); do
    add idle_still "$(window "$slice" "${counted[@]}")"
    toggle F2
    add still "$(window "$slice" "${counted[@]}")"
    toggle F2
    toggle F9
    add sample_still "$(window "$slice" "${counted[@]}")"
    toggle F9
  done
  motion $((3 * secs + 4 * slices + 10))
  sleep 1
  for _ in $(seq "$slices"); do
    add idle_moving "$(window "$slice" "${counted[@]}")"
    toggle F2
    add moving "$(window "$slice" "${counted[@]}")"
    toggle F2
    toggle F9
    add sample_moving "$(window "$slice" "${counted[@]}")"
    toggle F9
  done
  kill "$mover" 2>/dev/null || true
  wait "$mover" 2>/dev/null || true
  xdotool mousemove $still_x $y
  sleep 1

  floor_pids=("$floor_pid" "$server" "$xvfb")
  calls=0
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    a=$(cpu_ns "${floor_pids[@]}")
    echo "go $floor_ms" >&"$floor_in"
    read -r _ n <&"$floor_out"
    n=${n%$'\r'}
    b=$(cpu_ns "${floor_pids[@]}")
    t1=$(date +%s%N)
    calls=$((calls + n))
    add floor "$((b - a)) $((t1 - t0))"
    add idle_floor "$(window "$(awk -v n=$((t1 - t0)) 'BEGIN { printf "%.2f", n / 1e9 }')" "${floor_pids[@]}")"
  done
  row="$calls"
  for k in floor idle_floor idle_still still sample_still idle_moving moving sample_moving; do row+=" ${cpu[$k]} ${wall[$k]}"; done
  results+=("$row")
done

# The tick still samples what it should.
xdotool mousemove $still_x $y key F2
sleep 0.5
xdotool key F2
sleep 0.3
shown=$("$loader" "$bin/winprobe.exe" text Ravlin class:Edit 2>/dev/null | tr -d '\r')
[ "$shown" = "$still_text" ] || echo "WARNING: ravlin shows '$shown' where the pointer is over $still_text" >&2
rss_kib=$(awk '/^VmRSS/ { print $2 }' "/proc/$rpid/status")

sizes=()
for p in "${programs[@]}"; do
  sizes+=("$(basename "$p") $(stat -c %s "$root/build/i686/$p.exe") $(stat -c %s "$bin/$p.exe")")
done

python3 - "$reps" "$secs" "$rss_kib" "${starts[*]}" "$arch" "$ravlin" "${results[@]}" -- "${sizes[@]}" <<'EOF'
import statistics, sys
reps, secs, rss_kib, starts, arch, exe = sys.argv[1:7]
rest = sys.argv[7:]
sep = rest.index("--")
rows, sizes = rest[:sep], rest[sep + 1:]

def per_tick(busy, *idle):
    # CPU over the window minus the idle windows' rate over the same length,
    # divided by the ticks that fit in the window (one each 100 ms).
    bc, bw = busy
    rate = sum(c for c, _ in idle) / sum(w for _, w in idle)
    return (bc - rate * bw) / (bw / 1e8)

floor, still, moving, sample_still, sample_moving = [], [], [], [], []
for r in rows:
    v = [int(x) for x in r.split()]
    calls, pairs = v[0], [(v[k], v[k + 1]) for k in range(1, 17, 2)]
    fb, fi, i_s, o_s, t_s, i_m, o_m, t_m = pairs
    floor.append((fb[0] - fi[0] * fb[1] / fi[1]) / calls)
    still.append(per_tick(o_s, i_s))
    sample_still.append(per_tick(t_s, i_s))
    moving.append(per_tick(o_m, i_m))
    sample_moving.append(per_tick(t_m, i_m))

def span(xs, fmt, unit=""):
    return f"{fmt(statistics.median(xs))}{unit} [{fmt(min(xs))}–{fmt(max(xs))}]"

ms = lambda ns: f"{ns / 1e6:.2f}"
ratio = lambda x: f"{x:.1f}"
print()
print(f"ravlin benchmark, {arch} build under Wine: {reps} × {secs} s windows, median [min–max];")
print(f"ravlin measured: {exe}")
print("each ratio divides a repetition's figure by that of the same repetition.")
print()
def ratios(xs, base):
    return span([x / b for x, b in zip(xs, base)], ratio)

print("| measure | CPU per call or tick | ÷ floor | ÷ sample-only tick, same pointer |")
print("|---|---|---|---|")
print(f"| floor: the bare sample calls in a loop | {span(floor, ms, ' ms')} | 1 | |")
for name, xs, base in (("sample-only tick of a bare window, pointer still", sample_still, None),
                       ("sample-only tick of a bare window, pointer moving", sample_moving, None),
                       ("ravlin, pointer still (colour unchanged)", still, sample_still),
                       ("ravlin, pointer moving (new colour every tick)", moving, sample_moving)):
    print(f"| {name} | {span(xs, ms, ' ms')} | {ratios(xs, floor)} | {ratios(xs, base) if base else 1} |")
st = [float(s) for s in starts.split()]
print(f"| ravlin resident memory | {int(rss_kib) / 1024:.1f} MiB | | |")
print(f"| ravlin start to window (warm) | {span(st, lambda s: f'{s:.2f}', ' s')} | | |")
for s in sizes:
    name, a, b = s.split()
    print(f"| {name}.exe size, i686 / x86_64 | {int(a) / 1000:.0f} KB / {int(b) / 1000:.0f} KB | | |")
EOF
