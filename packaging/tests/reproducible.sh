#!/bin/bash
# scripts/package.sh as a release is made: two builds of one commit, each in a
# fresh tree of its own, give the same zip byte for byte and Windows Installer
# packages alike in everything but the two times wixl writes into their
# summary; the same commit with a changed or an added file gives packages
# named -dirty.
# The commit is a private clone of this tree with its uncommitted changes
# committed, so the packaging code under test is the one in the tree.
# Two full builds take minutes, more than the test command's run may spend:
# run it before a release.
# Usage: packaging/tests/reproducible.sh [work-dir]   (build/reproducible by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$root/build/reproducible}
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

src=$work/src
git clone -q --no-checkout "$root" "$src"
git -C "$src" checkout -q "$(git -C "$root" rev-parse HEAD)"
git -C "$root" diff HEAD --binary | git -C "$src" apply --index --allow-empty
git -C "$root" ls-files -z --others --exclude-standard | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$src"
git -C "$src" add -A
git -C "$src" -c user.name=test -c user.email=test@invalid commit -q --allow-empty -m "the tree under test"
[ -z "$(git -C "$src" status --porcelain)" ] || fail "the clone is not clean"

package() {  # <out-dir>: the names of the packages made
  UTIL_PACKAGE_DIR=$1 bash "$src/scripts/package.sh" x86_64 >"$1.log" 2>&1 || { cat "$1.log"; fail "package.sh failed"; }
  sed -n 's|^  .*/\([^/]*\)  ([0-9]* bytes)$|\1|p' "$1.log" | sort | paste -sd' '
}
made=$(package "$work/a")
version=$(sed -n 's/^project(utilities VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
check() { [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"; echo "ok: $1"; }
check "names from a clean commit" "utilities-$version-win64.msi utilities-$version-win64.zip" "$made"
check "names from the second build" "$made" "$(package "$work/b")"

zip=utilities-$version-win64.zip msi=utilities-$version-win64.msi
cmp "$work/a/$zip" "$work/b/$zip" || fail "the two zips differ"
echo "ok: the two zips are the same, byte for byte"

# Every table and stream alike; of the summary only the creation and save
# times (properties 12 and 13) may differ, each an 8-byte file time.
msi_content() {  # <package> <dir>
  mkdir -p "$2"
  (
    cd "$2"                             # tables with binary columns export them beside the table, as files
    for t in $(msiinfo tables "$1"); do msiinfo export "$1" "$t" >"$t.idt"; done
    # The summary's own stream is compared through its table export below.
    for s in $(msiinfo streams "$1" | grep -v SummaryInformation); do msiinfo extract "$1" "$s" >"stream-$s"; done
    awk -F'\t' '$1 != 12 && $1 != 13' _SummaryInformation.idt >summary && rm _SummaryInformation.idt
  )
}
msi_content "$work/a/$msi" "$work/a.msi"
msi_content "$work/b/$msi" "$work/b.msi"
diff -r "$work/a.msi" "$work/b.msi" || fail "the two Windows Installer packages differ in content"
bytes=$(cmp -l "$work/a/$msi" "$work/b/$msi" | wc -l || true)
[ "$bytes" -le 16 ] || fail "the two Windows Installer packages differ in $bytes bytes"
echo "ok: the two Windows Installer packages differ only in their summary's two times ($bytes bytes)"

echo "# a change not yet committed" >>"$src/README.md"
check "names with a changed file" "utilities-$version-dirty-win64.msi utilities-$version-dirty-win64.zip" \
  "$(package "$work/a")"
python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.read([n for n in z.namelist() if n.endswith("/README.txt")][0]).decode())' \
  "$work/a/utilities-$version-dirty-win64.zip" | head -n1 | grep -q -- "$version-dirty" ||
  fail "the -dirty zip's README.txt does not say so"
msiinfo export "$work/a/utilities-$version-dirty-win64.msi" Property | tr -d '\r' |
  grep -qxF "ProductName"$'\t'"Utilities ($version-dirty)" ||
  fail "the -dirty installer package does not say so in its product name"
git -C "$src" checkout -q README.md
touch "$src/new-file.txt"
check "names with a file not yet added" "utilities-$version-dirty-win64.msi utilities-$version-dirty-win64.zip" \
  "$(package "$work/a")"
rm "$src/new-file.txt"
check "names once clean again" "$made" "$(package "$work/a")"

rm -rf "$work"
echo "Reproducible packages: passed"
