#!/bin/bash
# The Windows Installer package as a user meets it, under Wine in a fresh
# prefix of its own: a silent install puts the programs, the help and the
# Start-menu shortcuts in place and adds one Add/Remove Programs entry; ravlin
# started from its shortcut shows its window and its version, and the help
# shortcut opens the help; a package of a higher version replaces the
# installed one and one of a lower version is refused; a silent uninstall
# takes away every file, shortcut, folder and registry entry the install made
# and leaves the user's own ravlin options alone.
# Usage: msi_e2e.sh <build-dir> <winprobe.exe> <version> <higher-version>
build=$1 PROBE=$2 version=$3 higher=$4
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

work=$build/packaging/msi-e2e
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix
# No desktop entries for the shortcuts in the Linux user's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true' EXIT
winpath() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# Waits for every program of the prefix to end: the server goes when they have.
settle() { wineserver -w 2>/dev/null || true; }

# Both packages from this build, the second marked as a later version.
cmake -DOUTPUT="$work/old.msi" -P "$build/packaging/msi.cmake" || fail "the package could not be built"
cmake -DVERSION="$higher" -DOUTPUT="$work/new.msi" -P "$build/packaging/msi.cmake" ||
  fail "the higher-version package could not be built"
cmake --install "$build" --prefix "$work/expected" >/dev/null

wine_run wineboot -i >/dev/null 2>&1
wine_run reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine_run reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine_run reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
settle

# What the machine holds: every file of drive C and the registry's software
# keys, less what Wine, the programs and WordPad keep for themselves. Windows
# Installer's own cache folder and the keys that hold its records of all
# products come with its first use (Windows always has them); what is in
# them still counts.
snapshot() {  # <name>
  (cd "$WINEPREFIX/drive_c" && find . | grep -vx './windows/Installer' | sort) >"$work/$1.files"
  wine_run reg export 'HKLM\Software' "$(winpath "$work/$1-lm.reg")" /y >/dev/null 2>&1
  wine_run reg export 'HKCU\Software' "$(winpath "$work/$1-cu.reg")" /y >/dev/null 2>&1
  python3 - "$work/$1" <<'EOF'
import re, sys
skip = re.compile(r'^\[HKEY_CURRENT_USER\\Software\\(Wine|ravlin|Microsoft\\Windows\\CurrentVersion\\Applets)(\\|\])', re.I)
installer = re.compile(r'^\[HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer(\\(Features|Products|UpgradeCodes))?'
                       r'|Microsoft\\Windows\\CurrentVersion\\Installer\\(UpgradeCodes|UserData(\\S-1-5-18(\\(Components|Products))?)?))\]$', re.I)
out, key = [], None
for part in ('-lm.reg', '-cu.reg'):
    for line in open(sys.argv[1] + part, encoding='utf-16').read().splitlines():
        if line.startswith('['):
            key = None if skip.match(line) else line
            if key and not installer.match(line): out.append(key)
        elif key and line.strip():
            out.append(key + ' ' + line)
open(sys.argv[1] + '.reg', 'w').write('\n'.join(sorted(out)) + '\n')
EOF
}
snapshot before

msi() {  # <action> <package>: msiexec's exit status, once it has done its work
  local rc=0
  wine_run msiexec "$1" "$(winpath "$2")" /qn /l*v "$(winpath "$2.$1.log")" >/dev/null 2>&1 || rc=$?
  echo $rc
}
# The Add/Remove Programs entries of the product: "<key> <DisplayVersion>" each.
entries() {
  wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { key = $0 } $1 == "DisplayName" { name[key] = substr($0, index($0, $3)) }
         $1 == "DisplayVersion" { ver[key] = $3 }
         END { for (k in name) if (name[k] == "Utilities") print k, ver[k] }'
}
entry_value() {  # <key> <value>
  wine_run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { print substr($0, index($0, $3)) }'
}

# ---- install ----
check_eq "install exit status" 0 "$(msi /i "$work/old.msi")"
# The 64-bit package goes into the 64-bit Program Files, the 32-bit one into
# the 32-bit folder of a 64-bit Windows.
pf='Program Files'
if [[ $UTIL_WINE_LOADER != *wine64 && -d "$WINEPREFIX/drive_c/Program Files (x86)" ]]; then pf='Program Files (x86)'; fi
installed=$WINEPREFIX/drive_c/$pf/Utilities
[ -d "$installed" ] || fail "nothing in $pf\\Utilities"
diff -r "$work/expected" "$installed" >/dev/null || fail "the install folder differs from the build: $(diff -rq "$work/expected" "$installed")"
echo "ok: the programs, ravlin.hlp, README.txt and LICENSE.txt are in $pf\\Utilities, as built"

# Wine's msiexec puts even an all-users package's shortcuts into the user's
# own Start menu; Windows puts them into the common one. Either will do.
menu=
for m in "$WINEPREFIX"/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Utilities \
         "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Utilities; do
  [ -d "$m" ] && menu=$m
done
[ -n "$menu" ] || fail "no Start-menu folder Utilities"
check_eq "Start-menu shortcuts" "Quorrin.lnk|Ravlin Help.lnk|Ravlin.lnk|ostrel.lnk|pellock.lnk" \
  "$(cd "$menu" && ls | LC_ALL=C sort | paste -sd'|')"
for pair in Ravlin:ravlin.exe pellock:pellock.exe ostrel:ostrel.exe Quorrin:quorrin.exe; do
  grep -aqF "C:\\$pf\\Utilities\\${pair#*:}" "$menu/${pair%%:*}.lnk" ||
    fail "the shortcut ${pair%%:*} does not start ${pair#*:} in the install folder"
done
echo "ok: a shortcut to each program and to the help"

mapfile -t found < <(entries)
check_eq "Add/Remove Programs entries" 1 "${#found[@]}"
read -r key shown <<<"${found[0]}"
check_eq "entry's version" "$version" "$shown"
check_eq "entry's publisher" "Utilities Project" "$(entry_value "$key" Publisher)"
code=${key##*\\}
icon=$(wine_run reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
  awk -v c="$code" '$1 == "ProductIcon" && index($0, c) { print substr($0, index($0, $3)) }')
[ -n "$icon" ] || fail "the entry has no icon"
[ -s "$(wine_run winepath -u "$icon" 2>/dev/null | tr -d '\r')" ] || fail "the entry's icon $icon is missing"
echo "ok: one entry, $code, with its version, publisher and icon"

# ---- the programs as installed ----
wine_run start /unix "$menu/Ravlin.lnk" >/dev/null 2>&1
probe shown Ravlin 30000 || fail "the Ravlin shortcut opened no window"
pgrep -af 'Utilities.ravlin\.exe' >/dev/null || fail "the window is not the installed ravlin.exe's"
width() { probe rect Ravlin | awk '{ print $3 - $1 }'; }
compact=$(width)
click_in Ravlin 102 5 5                 # expanded size: the About button shows
wider() { [ "$(width)" -gt "$compact" ]; }
poll 5000 wider || fail "the size toggle did not expand the window"
click_in Ravlin 112 10 10               # About
probe shown "About Ravlin" 10000 || fail "the About window did not open"
check_eq "About window's version line" "Version $version" "$(probe text "About Ravlin" 102)"
wait_eq "About window's OK (visible enabled topmost)" "1 1 0" 5000 probe state "About Ravlin" 104
click_in "About Ravlin" 104 10 10       # OK
probe gone "About Ravlin" 10000 || fail "OK did not close the About window"
wait_eq "main window after OK (visible enabled topmost)" "1 1 0" 5000 probe state Ravlin
click_in Ravlin "" -14 14               # the close box: ravlin saves its options
probe gone Ravlin 10000 || fail "ravlin did not close"
settle
[ -n "$(reg_value 'HKCU\Software\ravlin\Options' Top)" ] || fail "ravlin saved no options"
wine_run reg export 'HKCU\Software\ravlin' "$(winpath "$work/options-before.reg")" /y >/dev/null 2>&1

grep -aqF "C:\\$pf\\Utilities\\ravlin.exe" "$menu/Ravlin Help.lnk" ||
  fail "the help shortcut does not start the installed ravlin.exe"
wine_run start /unix "$menu/Ravlin Help.lnk" >/dev/null 2>&1
probe shown "Ravlin Help" 30000 || fail "the help shortcut did not open the help"
check_eq "main window beside the help" "0 0 0" "$(probe state Ravlin 2>/dev/null || echo 0 0 0)"
# WM_CLOSE. A post that fails (the window found a moment before is not
# there to take it, or the probe itself fails) is tried again, and said.
closed=0
for _ in 1 2 3 4 5; do
  probe post "Ravlin Help" 0 0x10 0 0 && { closed=1; break; }
  echo "note: WM_CLOSE could not be posted to the help; again" >&2
  sleep 0.5
done
[ "$closed" = 1 ] || fail "WM_CLOSE could not be posted to the help"
probe gone "Ravlin Help" 10000 || fail "the help did not close"
for _ in $(seq 100); do pgrep -f 'Utilities.ravlin\.exe' >/dev/null || break; sleep 0.1; done
pgrep -f 'Utilities.ravlin\.exe' >/dev/null && fail "ravlin went on running after its help closed"
settle
echo "ok: the help shortcut shows ravlin's help alone, and ravlin ends with it"

# ---- upgrade and downgrade ----
check_eq "exit status of the higher version's install" 0 "$(msi /i "$work/new.msi")"
mapfile -t found < <(entries)
check_eq "entries after the upgrade" "1 $higher" "${#found[@]} ${found[0]##* }"
[ "${found[0]%% *}" != "$key" ] || fail "the upgrade kept the old product code"
diff -r "$work/expected" "$installed" >/dev/null || fail "the upgraded install folder differs from the build"
echo "ok: the higher version replaced the installed one"
# The snapshots do see what an install makes.
snapshot installed
grep -qxF "./$pf/Utilities/ravlin.exe" "$work/installed.files" || fail "the snapshot misses the installed files"
grep -qixF "[${found[0]%% *}]" "$work/installed.reg" || fail "the snapshot misses the uninstall entry"

[ "$(msi /i "$work/old.msi")" != 0 ] || fail "the lower version installed over the higher one"
mapfile -t found < <(entries)
check_eq "entries after the refused downgrade" "1 $higher" "${#found[@]} ${found[0]##* }"
echo "ok: the lower version is refused"

# ---- uninstall ----
check_eq "uninstall exit status" 0 "$(msi /x "$work/new.msi")"
snapshot after
[ ! -e "$installed" ] || fail "$pf\\Utilities is still there"
[ ! -e "$menu" ] || fail "the Start-menu folder is still there"
diff "$work/before.files" "$work/after.files" || fail "files differ from before the install (< before, > after)"
diff "$work/before.reg" "$work/after.reg" || fail "the registry differs from before the install (< before, > after)"
wine_run reg export 'HKCU\Software\ravlin' "$(winpath "$work/options-after.reg")" /y >/dev/null 2>&1
cmp -s "$work/options-before.reg" "$work/options-after.reg" || fail "the uninstall changed the user's ravlin options"
echo "ok: the uninstall removed every file, shortcut, folder and registry entry, and kept ravlin's options"

wineserver -k 2>/dev/null || true
rm -rf "$work"
echo "Windows Installer package end-to-end: passed"
