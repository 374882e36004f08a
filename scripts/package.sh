#!/bin/bash
# Installs what is missing, then builds the packages a Windows user installs:
# for each architecture a portable zip and a Windows Installer package (.msi),
# into build/package/ (or $UTIL_PACKAGE_DIR), and prints their paths and sizes.
# Usage: scripts/package.sh [i686|x86_64 ...]   (both by default)
#
# The same commit gives the same zip and programs byte for byte: every file
# time is the commit's (SOURCE_DATE_EPOCH, unless already set). A tree with
# uncommitted changes still builds, but its packages are named
# <version>-dirty, so that they are never taken for a release.
set -euo pipefail
. "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"

archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(i686 x86_64)
for arch in "${archs[@]}"; do
  case $arch in
    i686 | x86_64) ;;
    *) echo "usage: $0 [i686|x86_64 ...]" >&2; exit 2 ;;
  esac
done
out=${UTIL_PACKAGE_DIR:-$root/build/package}
mkdir -p "$out"

suffix=
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=normal)" ]; then
    suffix=-dirty
    echo "The tree has uncommitted changes: the packages are named -dirty."
  fi
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
else
  suffix=-dirty
  echo "Not a git checkout, so not known to be a release: the packages are named -dirty."
fi

# Zip entries record local times.
export TZ=UTC
made=()
for arch in "${archs[@]}"; do
  dir=$out/$arch
  log=$out/$arch.log
  mkdir -p "$dir"
  {
    (cd "$root" && cmake --preset "linux-$arch" -B "$dir" -DUTIL_PACKAGE_SUFFIX="$suffix") &&
      cmake --build "$dir" -j"$(nproc)" &&
      (cd "$dir" && cpack) &&
      cmake --build "$dir" --target msi
  } >"$log" 2>&1 || { tail -n 60 "$log"; echo "Packaging $arch failed; the whole log is $log" >&2; exit 1; }
  name=$(cat "$dir/packaging/name.txt")
  for f in "$dir/$name.zip" "$dir/$name.msi"; do
    cp "$f" "$out/"
    made+=("$out/$(basename "$f")")
  done
done

echo "Packages:"
for f in "${made[@]}"; do
  printf '  %s  (%s bytes)\n' "$f" "$(stat -c %s "$f")"
done
