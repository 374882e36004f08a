#!/bin/bash
# What each built program tells Windows before any of its code runs: linked
# terminal-server aware, a manifest that names every system it is made for
# (Vista, 7, 8, 8.1, 10 and 11), so none of them applies an older system's
# compatibility behaviour, per-monitor DPI awareness for every system that has
# it (Windows 8.1 and 10 before 1607 read only dpiAware, and "true" alone
# would make them system aware), and only the DLLs its start needs: the others
# (shell, colour dialog, sounds, screen readers' objects, tooltips, version
# lookup) are bound at their first use and would otherwise cost every start.
# Usage: program_headers.sh <objdump> <program.exe>...
objdump=$1
shift
ids=(e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a
     4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78
     8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
# What every start needs; ole32 for the apartment the shell's calls expect.
start_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll user32.dll "
rc=0
for exe in "$@"; do
  name=$(basename "$exe")
  if ! "$objdump" -p "$exe" | grep -q 'TERMINAL_SERVICE_AWARE'; then
    echo "FAIL: $name is not linked terminal-server aware" >&2
    rc=1
  fi
  for dll in $("$objdump" -p "$exe" | awk '/DLL Name:/ { print tolower($3) }'); do
    if [[ $start_dlls != *" $dll "* ]]; then
      echo "FAIL: $name loads $dll at its start" >&2
      rc=1
    fi
  done
  # The manifest is stored as it is written, in UTF-8, in the resources.
  manifest=$(tr -d '\0' <"$exe" | tr '\r\n' '  ' | grep -a -o '<assembly .*</assembly>' | head -n 1)
  [ -n "$manifest" ] || { echo "FAIL: $name carries no manifest" >&2; rc=1; continue; }
  if ! grep -q '<dpiAware [^>]*>true/pm</dpiAware>' <<<"$manifest"; then
    echo "FAIL: $name's manifest does not ask older systems for per-monitor awareness (true/pm)" >&2
    rc=1
  fi
  if ! grep -q '<dpiAwareness [^>]*>PerMonitorV2, PerMonitor</dpiAwareness>' <<<"$manifest"; then
    echo "FAIL: $name's manifest does not ask for per-monitor awareness, version 2 first" >&2
    rc=1
  fi
  for id in "${ids[@]}"; do
    if ! grep -q "<supportedOS Id=\"{$id}\"/>" <<<"$manifest"; then
      echo "FAIL: $name's manifest does not name the system $id" >&2
      rc=1
    fi
  done
done
[ $rc -eq 0 ] && echo "ok: $# programs"
exit $rc
