#!/bin/bash
# Installs what is missing, builds, runs the static analysis (scripts/tidy.sh)
# and every test: the Windows tests under Wine on a private virtual display,
# closing with CTest's summary.
set -euo pipefail
. "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"

arch=$(runnable_arch)
if [ "$arch" != i686 ]; then
  # The shipped 32-bit programs are still built, warning-free, every time.
  echo "This machine runs no 32-bit code: testing the 64-bit build of the same sources."
  configure i686 -DUTIL_TESTS=OFF
  compile i686
fi
configure "$arch" -DUTIL_TESTS=ON
compile "$arch"
# The static analysis first; its findings fail the run, after the tests.
tidy=0
bash "$root/scripts/tidy.sh" "$root/build/$arch" || tidy=$?
cd "$root/build/$arch"
ctest --output-on-failure
exit "$tidy"
