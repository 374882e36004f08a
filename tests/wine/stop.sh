#!/bin/bash
# Ends the wineservers and the X display that start.sh left running.
dir=$1
for p in "$dir"/prefix-*; do
  [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null
done
if [ -f "$dir/xvfb.pid" ]; then
  kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
  rm -f "$dir/xvfb.pid"
fi
exit 0
