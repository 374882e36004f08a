#!/bin/bash
# The static-analysis pass: Debian's clang-tidy over the compile database of
# one build tree (configured by a linux-* preset), aimed at the MinGW-w64
# headers that build compiles against. The checks are in .clang-tidy; any
# finding fails the pass. GoogleTest's own sources are not ours to check.
# Usage: tidy.sh [build dir]   (build/<the runnable arch> by default)
set -euo pipefail
. "$(dirname "$0")/common.sh"
build=${1:-$root/build/$(runnable_arch)}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "tidy: no $db; configure with a linux-* preset first" >&2; exit 1; }

# The compiler of the database, and the folders it searches, which clang
# would not find by itself (GCC's are versioned "12-posix").
compiler=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[0]["command"].split()[0])' "$db")
target=$(basename "$compiler")
target=${target%-g++*}
args=(--quiet "--extra-arg=--target=$target" --extra-arg=-Wno-ignored-optimization-argument
      --extra-arg=-Wno-unused-command-line-argument "--extra-arg=-include$root/scripts/tidy/source_location.h")
while read -r dir; do
  args+=("--extra-arg=-isystem$dir")
done < <("$compiler" -E -x c++ - -v </dev/null 2>&1 | sed -n '/^#include <...> search starts here:/,/^End of search list/{/^ /s/^ //p}' |
         grep -v '/include-fixed$\|/12[^/]*/include$')

mapfile -t files < <(python3 -c '
import json, sys
root = sys.argv[2]
for e in json.load(open(sys.argv[1])):
    f = e["file"]
    if f.startswith(root + "/") and "/googletest/" not in f:
        print(f)' "$db" "$root" | sort -u)

# A file found clean is not analysed again until it, a header of the tree,
# the checks or the compile commands change: the first pass takes minutes on
# two cores, a pass after a small change seconds.
clean=$build/tidy.clean
touch "$clean"
mapfile -t headers < <(cd "$root" && { git ls-files --cached --others --exclude-standard '*.h' 2>/dev/null ||
                                        find . -name '*.h' -not -path './build/*'; } | sed "s#^#$root/#" | sort)
common=$(cat "$root/.clang-tidy" "$root/scripts/tidy/source_location.h" "$db" "${headers[@]}" | sha256sum | cut -c1-64)
stamp() { { echo "$common"; cat "$1"; } | sha256sum | cut -c1-64; }
todo=() stamps=()
for f in "${files[@]}"; do
  line="$(stamp "$f") $f"
  grep -qxF "$line" "$clean" || { todo+=("$f"); stamps+=("$line"); }
done

log=$build/tidy.log
: >"$log"
if [ ${#todo[@]} -gt 0 ] &&
   ! printf '%s\0' "${todo[@]}" | xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" "${args[@]}" >"$log" 2>&1; then
  grep -E 'warning:|error:' "$log" | sort -u >&2 || cat "$log" >&2
  echo "clang-tidy: findings above (the whole output is $log)" >&2
  exit 1
fi
# As the files were when analysed, not as they may be now.
[ ${#stamps[@]} -eq 0 ] || printf '%s\n' "${stamps[@]}" >>"$clean"
echo "clang-tidy: ${#files[@]} files, no findings (${#todo[@]} analysed, the others unchanged since)"
