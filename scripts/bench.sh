#!/bin/bash
# Measures what ravlin's sampling costs against the bare sample calls, both in
# the same run on the same display, with its loupe hidden and shown and with
# its 5 x 5 average, against a bare window that samples and updates a text
# box and a swatch the plain way (what is the system's in ravlin's tick),
# against a bare window that follows the pointer (what is the system's in the
# loupe's cost), and its start against a bare program's, and prints one table
# of ratios. Installs
# what is missing and builds what it needs; starts a display and a Wine prefix
# of its own (build/bench-wine). Not a test: it checks no figure.
#
# CPU is counted over ravlin's process, the prefix's wineserver and the X
# server, each window minus an idle window of the same length. The machine may
# be shared and noisy: compare the ratios, never the absolute times.
#
# BENCH_BEFORE puts a second build of ravlin beside the first: both run at
# once and are counted in every window, each samples in windows of its own
# between the same idle and sample-only ones, and the table gives each a
# column.
#
# Usage: scripts/bench.sh            BENCH_REPS (3) and BENCH_SECONDS (15)
#                                    set the repetitions and window length;
#                                    BENCH_RAVLIN=<ravlin.exe> measures that
#                                    build of ravlin instead of this tree's;
#                                    BENCH_BEFORE=<ravlin.exe> measures that
#                                    build too, as "before"; BENCH_ARCH
#                                    (i686 where 32-bit code runs, else
#                                    x86_64) the build measured
set -euo pipefail
. "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"

reps=${BENCH_REPS:-3}
secs=${BENCH_SECONDS:-15}
floor_ms=1000
arch=${BENCH_ARCH:-$(runnable_arch)}
loader=$(wine_loader "$arch")
programs=(picker/ravlin tray/pellock reginfo/ostrel urlopen/quorrin)

echo "Building the programs (i686 and $arch)"
configure i686 -DUTIL_TESTS=OFF
# Unless it is the build measured, the i686 one only gives sizes: one that
# fails to build leaves its size out, not the whole run.
for p in "${programs[@]}"; do
  compile i686 "$(basename "$p")" || echo "WARNING: the i686 $(basename "$p") did not build" >&2
done
[ -f "$root/build/$arch/CMakeCache.txt" ] || configure "$arch" -DUTIL_TESTS=OFF
compile "$arch" ravlin pellock ostrel quorrin winprobe benchtool benchbare
bin=$root/build/$arch
tool=$bin/benchtool.exe
bare=$bin/benchbare.exe
# BENCH_RAVLIN measures another ravlin.exe (an older build, say) the same way;
# BENCH_BEFORE measures one more beside it.
builds=(after)
declare -A exe=([after]=${BENCH_RAVLIN:-$bin/picker/ravlin.exe}) wexe pid starts
if [ -n "${BENCH_BEFORE:-}" ]; then
  builds=(before after)
  exe[before]=$BENCH_BEFORE
fi
# Whole paths, as Windows reports the file a process runs.
for b in "${builds[@]}"; do
  [ -f "${exe[$b]}" ] || { echo "no ravlin at ${exe[$b]}" >&2; exit 1; }
  exe[$b]=$(realpath "${exe[$b]}")
done
if [ "${#builds[@]}" -gt 1 ] && [ "${exe[before]}" = "${exe[after]}" ]; then
  echo "BENCH_BEFORE names the same ravlin.exe as the one measured" >&2
  exit 1
fi

wdir=$root/build/bench-wine
echo "Starting a display and a Wine prefix in $wdir"
bash "$root/tests/wine/start.sh" "$wdir" "$loader" >/dev/null
export DISPLAY=$(cat "$wdir/display")
export WINEPREFIX=$wdir/prefix-96 WINEDEBUG=-all WINELOADER=$loader
# Both builds' windows have the same caption: the file each process runs
# tells them apart.
for b in "${builds[@]}"; do wexe[$b]=$("$loader" winepath -w "${exe[$b]}" 2>/dev/null | tr -d '\r'); done
exe[bare]=$bare
wexe[bare]=$("$loader" winepath -w "$bare" 2>/dev/null | tr -d '\r')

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
"$loader" "$tool" texttick </dev/null >/dev/null 2>&1 &
texttick=$!
started+=("$texttick")
# About the loupe's size at 96 dpi.
"$loader" "$tool" follower 200 180 </dev/null >/dev/null 2>&1 &
follower=$!
started+=("$follower")
still_x=512 y=150 still_text=802000  # the colour of that column, as ravlin writes it
xdotool mousemove $still_x $y
# A notation chosen once, as in any copy in use: the tick reads it back.
# The loupe hidden: F3 shows it for the loupe's own windows.
# Each ravlin keeps its settings under its file's own name.
for b in "${builds[@]}"; do
  key="HKCU\\Software\\$(basename "${exe[$b]}" .exe)"
  "$loader" reg delete "$key" /f >/dev/null 2>&1 || true
  "$loader" reg add "$key\\Options" /v Style /d 2 /f >/dev/null 2>&1
  "$loader" reg add "$key\\Options" /v Loupe /d 0 /f >/dev/null 2>&1
done

# launch <build>: starts that ravlin (or, for "bare", the bare program), the
# only one open (its pid in pid[]), and appends the seconds from the start to
# its visible window to starts[].
caption() { [ "$1" = bare ] && echo BenchBare || echo Ravlin; }
launch() {
  local line t0 t1 out
  coproc WATCH { exec "$loader" "$tool" watch "$(caption "$1")" 30000 2>/dev/null; }
  exec {out}<&"${WATCH[0]}"
  read -r line <&"$out"
  t0=$(date +%s.%N)
  "$loader" "${exe[$1]}" </dev/null >/dev/null 2>&1 &
  pid[$1]=$!
  started+=("${pid[$1]}")
  read -r t1 <&"$out" || { echo "$1 showed no window" >&2; exit 1; }
  exec {out}<&-
  wait "$WATCH_PID" 2>/dev/null || true
  starts[$1]+=" $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
}
close_ravlin() {  # <build>
  "$loader" "$tool" close "$(caption "$1")" "${wexe[$1]}" >/dev/null 2>&1 || true
  for _ in $(seq 150); do kill -0 "${pid[$1]}" 2>/dev/null || break; sleep 0.1; done
  wait "${pid[$1]}" 2>/dev/null || true
}
# use <build>: gives that ravlin the keyboard, which F2 goes to.
front=
use() {
  [ "$front" = "$1" ] && return
  "$loader" "$tool" front Ravlin "${wexe[$1]}" 30000 2>/dev/null || { echo "ravlin ($1) has no window" >&2; exit 1; }
  front=$1
}
# in_turn <n>: the builds, the n-th time in the reverse order of the
# (n-1)-th, so that neither always follows the same window.
in_turn() {
  local k
  if (($1 % 2)); then for ((k = ${#builds[@]} - 1; k >= 0; k--)); do echo "${builds[k]}"; done
  else printf '%s\n' "${builds[@]}"; fi
}

echo "Start to window (one start of each build and of the bare program to warm up, then $reps)"
for b in "${builds[@]}" bare; do
  launch "$b"
  close_ravlin "$b"
done
starts=()
for i in $(seq "$reps"); do
  for b in bare $(in_turn "$i"); do
    launch "$b"
    close_ravlin "$b"
  done
done

counted=()
for b in "${builds[@]}"; do
  "$loader" "${exe[$b]}" </dev/null >/dev/null 2>&1 &
  pid[$b]=$!
  started+=("${pid[$b]}")
  counted+=("${pid[$b]}")
  use "$b"
  # A colour pinned, as in use: every new colour's name and contrast are
  # worked out in every window.
  xdotool key ctrl+p
done
sleep 2
server=$(server_pid) || { echo "no wineserver for $WINEPREFIX" >&2; exit 1; }
xvfb=$(cat "$wdir/xvfb.pid")
counted+=("$ticker" "$texttick" "$follower" "$server" "$xvfb")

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
# one_slice <pointer> <n>: the n-th slice of each window with the pointer
# still or moving.
one_slice() {
  local b
  add "idle_$1" "$(window "$slice" "${counted[@]}")"
  for b in $(in_turn "$2"); do
    use "$b"
    toggle F2
    add "$1_$b" "$(window "$slice" "${counted[@]}")"
    toggle F3
    add "loupe_$1_$b" "$(window "$slice" "${counted[@]}")"
    toggle F3
    # F4 twice: the mean of 5 x 5 pixels; once more, back to one pixel.
    toggle F4
    toggle F4
    add "avg_$1_$b" "$(window "$slice" "${counted[@]}")"
    toggle F4
    toggle F2
  done
  toggle F9
  add "sample_$1" "$(window "$slice" "${counted[@]}")"
  toggle F9
  toggle F11
  add "text_$1" "$(window "$slice" "${counted[@]}")"
  toggle F11
  toggle F8
  add "follow_$1" "$(window "$slice" "${counted[@]}")"
  toggle F8
}
# The windows of one slice, and the seconds the switches between them may
# take, the keyboard's moves from one build to the other among them.
nwin=$((4 + 3 * ${#builds[@]}))
switch_s=$((8 * ${#builds[@]} + 2))

results=()
for i in $(seq "$reps"); do
  echo "Repetition $i of $reps: $slices slices each of idle, ravlin (${builds[*]}) plain, with its loupe and with its 5 x 5 average, sample-only, text-box-and-swatch and following the pointer, pointer still and moving; the floor"
  cpu=() wall=()
  xdotool mousemove $still_x $y
  sleep 1
  for j in $(seq "$slices"); do one_slice still "$j"; done
  motion $((nwin * secs + switch_s * slices + 10))
  sleep 1
  for j in $(seq "$slices"); do one_slice moving "$j"; done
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
  for k in floor idle_floor idle_still sample_still idle_moving sample_moving; do row+=" ${cpu[$k]} ${wall[$k]}"; done
  for b in "${builds[@]}"; do
    for k in "still_$b" "moving_$b" "loupe_still_$b" "loupe_moving_$b" "avg_still_$b" "avg_moving_$b"; do
      row+=" ${cpu[$k]} ${wall[$k]}"
    done
  done
  for k in text_still text_moving follow_still follow_moving; do row+=" ${cpu[$k]} ${wall[$k]}"; done
  results+=("$row")
done

# Each tick still samples what it should. The Ravlin that has the keyboard
# is the first of that caption from the top, where winprobe looks.
xdotool mousemove $still_x $y
builds_arg=()
for b in "${builds[@]}"; do
  use "$b"
  xdotool key F2
  sleep 0.5
  xdotool key F2
  sleep 0.3
  shown=$("$loader" "$bin/winprobe.exe" text Ravlin class:Edit 2>/dev/null | tr -d '\r')
  [ "$shown" = "$still_text" ] || echo "WARNING: ravlin ($b) shows '$shown' where the pointer is over $still_text" >&2
  rss_kib=$(awk '/^VmRSS/ { print $2 }' "/proc/${pid[$b]}/status")
  builds_arg+=("$b" "${exe[$b]}" "$rss_kib" "${starts[$b]# }" "$(stat -c %s "${exe[$b]}")")
done
builds_arg+=(bare "$bare" 0 "${starts[bare]# }" "$(stat -c %s "$bare")")

sizes=()
for p in "${programs[@]}"; do
  i686=$root/build/i686/$p.exe
  sizes+=("$(basename "$p") $([ -f "$i686" ] && stat -c %s "$i686" || echo -) $(stat -c %s "$bin/$p.exe")")
done

python3 - "$reps" "$secs" "$arch" "${#builds[@]}" "${builds_arg[@]}" "${results[@]}" -- "${sizes[@]}" <<'EOF'
import statistics, sys
reps, secs, arch, nbuilds = sys.argv[1:5]
nbuilds = int(nbuilds)
rest = sys.argv[5:]
builds = [rest[k:k + 5] for k in range(0, 5 * nbuilds, 5)]
names = [b[0] for b in builds]
bare = rest[5 * nbuilds:5 * nbuilds + 5]
rest = rest[5 * nbuilds + 5:]
sep = rest.index("--")
rows, sizes = rest[:sep], rest[sep + 1:]

def per_tick(busy, *idle):
    # CPU over the window minus the idle windows' rate over the same length,
    # divided by the ticks that fit in the window (one each 100 ms).
    bc, bw = busy
    rate = sum(c for c, _ in idle) / sum(w for _, w in idle)
    return (bc - rate * bw) / (bw / 1e8)

floor, sample_still, sample_moving, text_still, text_moving = [], [], [], [], []
follow_still, follow_moving = [], []
still, moving = {n: [] for n in names}, {n: [] for n in names}
loupe_still, loupe_moving = {n: [] for n in names}, {n: [] for n in names}
avg_still, avg_moving = {n: [] for n in names}, {n: [] for n in names}
for r in rows:
    v = [int(x) for x in r.split()]
    calls, pairs = v[0], [(v[k], v[k + 1]) for k in range(1, len(v), 2)]
    fb, fi, i_s, t_s, i_m, t_m = pairs[:6]
    floor.append((fb[0] - fi[0] * fb[1] / fi[1]) / calls)
    sample_still.append(per_tick(t_s, i_s))
    sample_moving.append(per_tick(t_m, i_m))
    for k, n in enumerate(names):
        o_s, o_m, l_s, l_m, a_s, a_m = pairs[6 + 6 * k:12 + 6 * k]
        still[n].append(per_tick(o_s, i_s))
        moving[n].append(per_tick(o_m, i_m))
        loupe_still[n].append(per_tick(l_s, i_s))
        loupe_moving[n].append(per_tick(l_m, i_m))
        avg_still[n].append(per_tick(a_s, i_s))
        avg_moving[n].append(per_tick(a_m, i_m))
    x_s, x_m, f_s, f_m = pairs[6 + 6 * len(names):10 + 6 * len(names)]
    text_still.append(per_tick(x_s, i_s))
    text_moving.append(per_tick(x_m, i_m))
    follow_still.append(per_tick(f_s, i_s))
    follow_moving.append(per_tick(f_m, i_m))

def span(xs, fmt, unit=""):
    return f"{fmt(statistics.median(xs))}{unit} [{fmt(min(xs))}–{fmt(max(xs))}]"

ms = lambda ns: f"{ns / 1e6:.2f}"
ratio = lambda x: f"{x:.1f}"
seconds = lambda s: f"{s:.2f}"
kb = lambda n: "–" if n == "-" else f"{int(n) / 1000:.0f} KB"
print()
print(f"ravlin benchmark, {arch} build under Wine: {reps} × {secs} s windows, median [min–max];")
if len(names) == 1:
    print(f"ravlin measured: {builds[0][1]}")
else:
    for name, exe, *_ in builds:
        print(f"ravlin measured as {name}: {exe}")
    print("the floor and the sample-only ticks are measured once and divide both builds' figures;")
print("each ratio divides a repetition's figure by that of the same repetition.")
print()
def ratios(xs, base):
    return span([x / b for x, b in zip(xs, base)], ratio)

# One column of each kind per build; a figure both builds share sits in the
# last one (this tree's), the others left empty.
groups = ("CPU per call or tick", "÷ floor", "÷ sample-only tick, same pointer")
def row(name, *groups_values):
    cells = [name]
    for g in groups_values:
        cells += g if isinstance(g, list) else [""] * (len(names) - 1) + [g]
    print("| " + " | ".join(cells) + " |")

heads = [g if len(names) == 1 else f"{g}, {n}" for g in groups for n in names]
print("| " + " | ".join(["measure"] + heads) + " |")
print("|" + "---|" * (1 + len(heads)))
row("floor: the bare sample calls in a loop", span(floor, ms, " ms"), "1", "")
for name, xs in (("sample-only tick of a bare window, pointer still", sample_still),
                 ("sample-only tick of a bare window, pointer moving", sample_moving)):
    row(name, span(xs, ms, " ms"), ratios(xs, floor), "1")
for name, xs, base in (("text-box-and-swatch tick of a bare window, pointer still", text_still, sample_still),
                       ("text-box-and-swatch tick of a bare window, pointer moving", text_moving, sample_moving)):
    row(name, span(xs, ms, " ms"), ratios(xs, floor), ratios(xs, base))
row("a bare window following the pointer (a hook; a move and a paint per move), pointer moving",
    span(follow_moving, ms, " ms"), ratios(follow_moving, floor), ratios(follow_moving, sample_moving))
for name, xs, base in (("ravlin, pointer still (colour unchanged)", still, sample_still),
                       ("ravlin, pointer moving (new colour every tick)", moving, sample_moving)):
    row(name, [span(xs[n], ms, " ms") for n in names], [ratios(xs[n], floor) for n in names],
        [ratios(xs[n], base) for n in names])
for name, xs, base in (("ravlin, loupe shown, pointer still", loupe_still, sample_still),
                       ("ravlin, loupe shown, pointer moving", loupe_moving, sample_moving),
                       ("ravlin, 5 × 5 average, pointer still", avg_still, sample_still),
                       ("ravlin, 5 × 5 average, pointer moving", avg_moving, sample_moving)):
    row(name, [span(xs[n], ms, " ms") for n in names], [ratios(xs[n], floor) for n in names],
        [ratios(xs[n], base) for n in names])
# Ravlin's own share of the tick: what it costs beyond a bare window's plain
# update of the same text box and swatch, in the same repetition.
row("ravlin, pointer moving; ratio ÷ the bare window's text-box-and-swatch tick, pointer moving",
    ["" for n in names], ["" for n in names], [ratios(moving[n], text_moving) for n in names])
# What showing the loupe adds, in the same repetition's sample-only ticks.
for name, with_loupe, without, base in (
        ("the loupe's own share, pointer still", loupe_still, still, sample_still),
        ("the loupe's own share, pointer moving", loupe_moving, moving, sample_moving),
        ("the 5 × 5 average's own share, pointer still", avg_still, still, sample_still),
        ("the 5 × 5 average's own share, pointer moving", avg_moving, moving, sample_moving)):
    row(name, ["" for n in names], ["" for n in names],
        [ratios([a - b for a, b in zip(with_loupe[n], without[n])], base) for n in names])
# What the loupe adds beyond what the system charges any window that
# follows the pointer, in the same repetition.
row("the loupe's own share beyond a bare window following the pointer, pointer moving",
    ["" for n in names], ["" for n in names],
    [ratios([a - b - f for a, b, f in zip(loupe_moving[n], moving[n], follow_moving)], sample_moving)
     for n in names])
row("ravlin resident memory", [f"{int(b[2]) / 1024:.1f} MiB" for b in builds], "", "")
bare_starts = [float(x) for x in bare[3].split()]
row("bare one-window program start to window (warm)", span(bare_starts, seconds, " s"), "", "")
row("ravlin start to window (warm); ratio ÷ the bare program's start in the same repetition",
    [span([float(x) for x in b[3].split()], seconds, " s") for b in builds], ["" for n in names],
    [ratios([float(x) for x in b[3].split()], bare_starts) for b in builds])
for s in sizes:
    name, a, b = s.split()
    size = f"{kb(a)} / {kb(b)}"
    if name == "ravlin" and len(names) > 1:
        # Of the other build only the ravlin.exe measured is at hand.
        other = lambda n: f"{kb(n)} / –" if arch == "i686" else f"– / {kb(n)}"
        row(f"{name}.exe size, i686 / x86_64", [other(bd[4]) for bd in builds[:-1]] + [size], "", "")
    else:
        row(f"{name}.exe size, i686 / x86_64", size, "", "")
EOF
