#!/bin/bash
# Installs, on Debian 12, whatever building, running and testing need and is
# not there yet. Says nothing when everything is in place.
set -euo pipefail

packages=(
  cmake make python3
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine64 wine32:i386 fonts-wine
  xvfb xdotool xclip x11-utils x11-xserver-utils imagemagick
  googletest
  clang-tidy
  wixl msitools
)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

updated=
apt_update() {
  [ -n "$updated" ] && return
  "${sudo[@]}" apt-get update -qq
  updated=1
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Enabling the i386 architecture for Wine's 32-bit side"
  "${sudo[@]}" dpkg --add-architecture i386
  updated=
  apt_update
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_update
  log=$(mktemp)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
  rm -f "$log"
fi
