#!/bin/bash
# Runs one Windows program of the build under Wine, in the prefix for the DPI
# setting the test asks for (UTIL_DPI, 96 by default).
# Usage: run.sh <wine-dir> <loader> <program> [args...]
dir=$1 loader=$2
shift 2
export DISPLAY=$(cat "$dir/display" 2>/dev/null || echo "${DISPLAY:-}")
export WINEPREFIX=$dir/prefix-${UTIL_DPI:-96}
export WINEDEBUG=${WINEDEBUG:--all} WINELOADER=$loader
exec "$loader" "$@"
