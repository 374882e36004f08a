#!/bin/bash
# The portable zip as CPack makes it from this build: one folder named with
# the version and architecture holding exactly the four programs, ravlin.hlp,
# README.txt and LICENSE.txt, in name order, every file with the given source
# time, the texts with Windows line ends, the programs as built and needing no
# DLL beyond Windows' own; and ravlin started from the unzipped folder finds
# its help on F1.
# Usage: zip_test.sh <build-dir> <winprobe.exe> <objdump>
build=$1 PROBE=$2 objdump=$3
. "$(dirname "$0")/../../tests/wine/e2e_lib.sh"

work=$build/packaging/zip-test
rm -rf "$work"
mkdir -p "$work"
name=$(cat "$build/packaging/name.txt")
epoch=1700000000                        # any fixed time: 2023-11-14 22:13:20 UTC
(cd "$build" && TZ=UTC SOURCE_DATE_EPOCH=$epoch cpack >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
zip=$build/$name.zip
cmake --install "$build" --prefix "$work/expected" >/dev/null

python3 - "$zip" "$name" "$epoch" "$work/expected" <<'EOF' || fail "the zip's contents are wrong"
import os, sys, time, zipfile
path, name, epoch, expected = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
files = ['LICENSE.txt', 'README.txt', 'ostrel.exe', 'pellock.exe', 'quorrin.exe', 'ravlin.exe', 'ravlin.hlp']
z = zipfile.ZipFile(path)
names = [i.filename for i in z.infolist()]
want = [f'{name}/{f}' for f in files]
assert names == want, f'entries {names}, expected {want}'
print(f'ok: exactly {", ".join(files)} in {name}/, in name order')
for i in z.infolist():
    assert i.date_time == time.gmtime(epoch)[:6], f'{i.filename} has the time {i.date_time}'
    data = z.read(i)
    with open(os.path.join(expected, i.filename.split('/', 1)[1]), 'rb') as f:
        assert data == f.read(), f'{i.filename} differs from the build'
for t in ('README.txt', 'LICENSE.txt'):
    text = z.read(f'{name}/{t}')
    assert text.count(b'\r\n') == text.count(b'\n') > 5, f'{t} lacks Windows line ends'
assert name.split('-')[1].encode() in z.read(f'{name}/README.txt'), 'README.txt does not name the version'
print('ok: the files are the build\'s, with the source time, and the texts have CRLF line ends')
EOF

windows='ADVAPI32.dll COMCTL32.dll comdlg32.dll GDI32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEACC.dll OLEAUT32.dll SHELL32.dll USER32.dll VERSION.dll WINMM.dll'
for exe in "$work"/expected/*.exe; do
  for dll in $("$objdump" -p "$exe" | awk '/DLL Name:/ { print $3 }'); do
    case " ${windows,,} " in *" ${dll,,} "*) ;; *) fail "$(basename "$exe") needs $dll" ;; esac
  done
done
echo "ok: the programs need no DLL beyond Windows' own"

# ravlin from the unzipped folder, with nothing else around it.
(cd "$work" && python3 -m zipfile -e "$zip" unzipped)
exe=$work/unzipped/$name/ravlin.exe
key='HKCU\Software\ravlin'
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
start_program "$exe" Ravlin
click_in Ravlin class:Edit 5 5
xdotool key F1
probe shown "Ravlin Help" 10000 || fail "F1 opened no help beside the unzipped ravlin.exe"
probe post "Ravlin Help" 0 0x10 0 0      # WM_CLOSE
probe gone "Ravlin Help" 10000 || fail "the help window did not close"
click_in Ravlin "" -14 14               # the close box
probe gone Ravlin 10000 || fail "ravlin did not close"
wait_exit 20000
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ok: the unzipped ravlin.exe runs and shows its help on F1"

# The same folder renamed in Cyrillic and Chinese, which no ANSI code page
# holds together: ravlin still finds its help and its own version, and
# "/help" shows the help alone.
moved=$work/unzipped/ravlin-Тест-測試
mv "$work/unzipped/$name" "$moved"
exe=$moved/ravlin.exe
start_program "$exe" Ravlin
click_in Ravlin class:Edit 5 5
xdotool key F1
probe wait "Ravlin Help" 10000 || fail "F1 opened no help in a folder named in other scripts"
probe post "Ravlin Help" 0 0x10 0 0      # WM_CLOSE
probe gone "Ravlin Help" 10000 || fail "the help window did not close"
click_in Ravlin 102 5 5                 # expanded size: the About button shows
sleep 0.5
click_in Ravlin 112 10 10               # About
probe shown "About Ravlin" 10000 || fail "the About window did not open"
case $(probe text "About Ravlin" 102) in
  "Version "[0-9]*) echo "ok: the About window shows the version in a folder named in other scripts" ;;
  *) fail "no version in the About window: '$(probe text "About Ravlin" 102)'" ;;
esac
probe post "About Ravlin" 0 0x10 0 0     # WM_CLOSE, once OK is enabled
probe gone "About Ravlin" 10000 || fail "the About window did not close"
click_in Ravlin "" -14 14               # the close box
probe gone Ravlin 10000 || fail "ravlin did not close"
wait_exit 20000
run_bg "$exe" /help
probe shown "Ravlin Help" 10000 || fail "ravlin /help opened no help window"
[ "$(probe state Ravlin 2>/dev/null || echo 0 0 0)" = "0 0 0" ] || fail "ravlin /help showed the main window too"
probe post "Ravlin Help" 0 0x10 0 0      # WM_CLOSE
probe gone "Ravlin Help" 10000 || fail "the help window did not close"
wait_exit 10000                          # /help ends with its help window
wine_run reg delete "$key" /f >/dev/null 2>&1 || true
echo "ok: in a folder named in other scripts ravlin finds its help and version, and /help shows the help alone"

rm -rf "$work"
echo "Portable zip: passed"
