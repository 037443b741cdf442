#!/usr/bin/env bash
# Builds the game for 64-bit Windows on Debian, and its installer.
#
#   scripts/windows.sh          set up, build the libraries once, cross-compile
#                               the game, its tools and its tests into
#                               build-windows/, and make the installer
#                               build-windows/plonkaroo-VERSION-setup.exe
#   scripts/windows.sh --libs   only set up and build the libraries
#   scripts/windows.sh --no-installer   everything but the installer
#
# Everything comes from Debian: mingw-w64 (the compiler with POSIX threads)
# compiles, NSIS makes the installer, Wine runs the tests (ctest in
# build-windows runs each test program under Wine), and the libraries (SDL2
# and friends, FreeType, HarfBuzz, Box2D, pugixml, nlohmann-json, GoogleTest)
# are built from Debian's source packages. Built libraries are kept in
# ${XDG_CACHE_HOME:-~/.cache}/plonkaroo-windows/, so only the first run is slow.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

libs_only=0
installer=1
while [ $# -gt 0 ]; do
  case "$1" in
    --libs) libs_only=1 ;;
    --no-installer) installer=0 ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "windows.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

cache=${XDG_CACHE_HOME:-$HOME/.cache}/plonkaroo-windows
prefix=$cache/prefix
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

log() { printf '== %s\n' "$*"; }

# ---------------------------------------------------------------- packages
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 wine wine64 nsis dpkg-dev cmake ninja-build python3 python3-fonttools
  fonts-noto-core fonts-noto-cjk xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  log "installing: ${missing[*]}"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# ----------------------------------------------------------------- sources
# In the order they are built: FreeType before HarfBuzz (which shapes with
# its fonts), both before SDL2_ttf.
sources=(libsdl2 freetype harfbuzz libsdl2-image libsdl2-ttf libsdl2-mixer box2d pugixml
  nlohmann-json3 googletest)
. "$root/scripts/debian-sources.sh"

# ---------------------------------------------------------------- libraries
lib_options() {
  case "$1" in
    libsdl2) echo "-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF" ;;
    freetype) echo "-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON" ;;
    harfbuzz) echo "-DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF
        -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GRAPHITE2=OFF" ;;
    libsdl2-image) echo "-DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
        -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF" ;;
    libsdl2-ttf) echo "-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF" ;;
    libsdl2-mixer) echo "-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON" ;;
    # Box2D is built with the game's settings header (64-bit user data).
    box2d) echo "-DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
        -DBOX2D_USER_SETTINGS=ON -DCMAKE_CXX_FLAGS=-I$cache/box2d-settings" ;;
    pugixml) echo "-DPUGIXML_BUILD_TESTS=OFF" ;;
    nlohmann-json3) echo "-DJSON_BuildTests=OFF -DJSON_Install=ON" ;;
    googletest) echo "-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=OFF" ;;
  esac
}

# A library is rebuilt when what it is built from changes: its options, the
# toolchain file and, for Box2D, the settings header.
stamp_of() {
  {
    lib_options "$1"
    cat "$toolchain"
    if [ "$1" = box2d ]; then cat "$root/engine/physics/box2d_settings/b2_user_settings.h"; fi
  } |
    sha256sum | cut -c1-16
}

build_libs() {
  local s dir
  mkdir -p "$cache/box2d-settings"
  cmp -s "$root/engine/physics/box2d_settings/b2_user_settings.h" "$cache/box2d-settings/b2_user_settings.h" ||
    cp "$root/engine/physics/box2d_settings/b2_user_settings.h" "$cache/box2d-settings/"
  for s in "${sources[@]}"; do
    [ "$(cat "$cache/stamp/$s" 2>/dev/null)" = "$(stamp_of "$s")" ] && continue
    dir=$(ls -d "$cache/src/$s"-[0-9]*/ | sort -V | tail -1)
    log "building $s ($(basename "$dir")) for Windows"
    local t0=$SECONDS
    rm -rf "$cache/build/$s"
    # shellcheck disable=SC2046
    cmake -S "$dir" -B "$cache/build/$s" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF $(lib_options "$s") >"$cache/build-$s.log" 2>&1 ||
      { tail -30 "$cache/build-$s.log"; exit 1; }
    cmake --build "$cache/build/$s" -j "$jobs" >>"$cache/build-$s.log" 2>&1 &&
      cmake --install "$cache/build/$s" >>"$cache/build-$s.log" 2>&1 ||
      { tail -30 "$cache/build-$s.log"; exit 1; }
    mkdir -p "$cache/stamp" && stamp_of "$s" >"$cache/stamp/$s"
    log "  $s took $((SECONDS - t0)) s"
  done
}

# One run at a time builds into the cache (clones on one machine share it).
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9

t_start=$SECONDS
all_built=1
for s in "${sources[@]}"; do
  [ "$(cat "$cache/stamp/$s" 2>/dev/null)" = "$(stamp_of "$s")" ] || all_built=0
done
if [ $all_built -eq 0 ]; then
  fetch_sources
  build_libs
fi
log "libraries ready in $prefix ($((SECONDS - t_start)) s)"
flock -u 9
[ $libs_only -eq 1 ] && exit 0

# --------------------------------------------------------------------- game
# Wine runs the tests (ctest), the icon maker during the build, and the
# game in scripts/windows-test.sh: one prefix of its own, made once.
export WINEPREFIX=${PLONK_WINEPREFIX:-$cache/wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log "making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

t_game=$SECONDS
build=$root/build-windows
log "cross-compiling the game, its tools and its tests in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;wine" \
  -DPLONK_WERROR=ON -DPLONK_BENCH=OFF >"$cache/configure-game.log" 2>&1 ||
  { tail -30 "$cache/configure-game.log"; exit 1; }
cmake --build "$build" -j "$jobs" >"$cache/build-game.log" 2>&1 ||
  { grep -E -A8 "error|FAILED" "$cache/build-game.log" | head -80; exit 1; }
log "built in $((SECONDS - t_game)) s"
[ $installer -eq 0 ] && exit 0

# ---------------------------------------------------------------- installer
version=$(sed -n 's/^project(Plonkaroo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
rm -rf "$build/stage"
cmake --install "$build" --prefix "$build/stage" --strip >/dev/null
makensis -V2 "$build/installer.nsi" >"$cache/makensis.log" 2>&1 || { cat "$cache/makensis.log"; exit 1; }
setup=$build/plonkaroo-$version-setup.exe
log "installer: $setup ($(wc -c <"$setup") bytes)"
