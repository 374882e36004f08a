# Shared by the scripts: where things are built, and which Windows build this
# machine can run under Wine.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# 32-bit Windows programs need a kernel that runs 32-bit code; some virtual
# machines have none, and there the same sources are run as a 64-bit build.
runnable_arch() {
  if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then echo i686; else echo x86_64; fi
}

wine_loader() {  # <arch>
  if [ "$1" = i686 ]; then echo /usr/lib/wine/wine; else echo /usr/lib/wine/wine64; fi
}

# configure <arch> [cmake options...]: the build tree of one architecture,
# build/<arch>, through the CMakePresets.json preset for it: linux-<arch> with
# -DUTIL_TESTS=OFF, linux-<arch>-tests otherwise. Other options go to cmake.
configure() {
  local arch=$1
  shift
  local dir=$root/build/$arch preset=linux-$arch-tests options=()
  for o in "$@"; do
    case $o in
      -DUTIL_TESTS=OFF) preset=linux-$arch ;;
      -DUTIL_TESTS=ON) preset=linux-$arch-tests ;;
      *) options+=("$o") ;;
    esac
  done
  mkdir -p "$root/build"
  (cd "$root" && cmake --preset "$preset" "${options[@]}") >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
}

# compile <arch> [targets...]: builds quietly, showing the log only on failure.
compile() {
  local arch=$1
  shift
  local dir=$root/build/$arch targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}" >"$dir.build.log" 2>&1 ||
    { tail -n 60 "$dir.build.log"; return 1; }
}
