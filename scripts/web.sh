#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly) into build-web/.
#
#   scripts/web.sh           set up, build the libraries once, build the game
#   scripts/web.sh --serve   the same, then serve build-web/ on 127.0.0.1
#                            (--port N picks the port, default 8080), the
#                            files compressed as the page downloads them
#   scripts/web.sh --libs    only set up and build the libraries
#
# Everything comes from Debian: the emscripten package compiles, and the
# libraries (SDL2 and friends, Box2D, pugixml, nlohmann-json) are built from
# Debian's source packages. Sources are fetched with a private apt state that
# reads the same archive the machine already uses; the system's apt
# configuration is never changed. Built libraries are kept in
# ${XDG_CACHE_HOME:-~/.cache}/plonkaroo-web/, so only the first run is slow.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

serve=0
libs_only=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --port) port=$2; shift ;;
    --libs) libs_only=1 ;;
    -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

cache=${XDG_CACHE_HOME:-$HOME/.cache}/plonkaroo-web
prefix=$cache/prefix
jobs=$(nproc)

log() { printf '== %s\n' "$*"; }

# ---------------------------------------------------------------- packages
packages=(emscripten dpkg-dev cmake ninja-build python3 python3-fonttools python3-brotli fonts-dejavu-core
  librsvg2-bin chromium)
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

# Node 20 does not look in Debian's module folder, where emscripten's
# JavaScript dependencies (acorn and others) are installed.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten cache is read-only and frozen: it is only read.
export EM_FROZEN_CACHE=1

# ----------------------------------------------------------------- sources
# Source package -> the CMake options its static build needs. The version is
# whatever the archive has today (security updates replace sources).
sources=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer box2d pugixml nlohmann-json3)

. "$root/scripts/debian-sources.sh"

# ---------------------------------------------------------------- libraries
lib_options() {
  case "$1" in
    libsdl2) echo "-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF
        -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF
        -DSDL_HIDAPI=OFF -DCMAKE_C_FLAGS=-include$cache/trim/sdl.h" ;;
    freetype) echo "-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
        -DCMAKE_C_FLAGS=-include$cache/trim/freetype.h" ;;
    libsdl2-image) echo "-DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
        -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BACKEND_STB=ON" ;;
    libsdl2-ttf) echo "-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF" ;;
    libsdl2-mixer) echo "-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON" ;;
    # Box2D is built with the game's settings header (64-bit user data).
    box2d) echo "-DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
        -DBOX2D_USER_SETTINGS=ON -DCMAKE_CXX_FLAGS=-I$cache/box2d-settings" ;;
    pugixml) echo "-DPUGIXML_BUILD_TESTS=OFF" ;;
    nlohmann-json3) echo "-DJSON_BuildTests=OFF -DJSON_Install=ON" ;;
  esac
}

# What the game never calls stays out of the download. SDL: the surface
# blitters for every pair of formats, RLE and YUV give way to its one general
# blitter (the window draws through WebGL; the software renderer stays, for
# a browser without it). FreeType: only the TrueType driver and its
# renderers; the game's fonts are TrueType with their own hinting, so the
# autohinter has nothing to do.
trim_header() {
  case "$1" in
    libsdl2) printf '%s\n' '#define SDL_LEAN_AND_MEAN 1' '#define SDL_VIDEO_RENDER_SW 1' ;;
    freetype) printf '#define FT_CONFIG_MODULES_H "%s"\n' "$cache/trim/ftmodule.h" ;;
    ftmodule) printf 'FT_USE_MODULE( %s )\n' 'FT_Driver_ClassRec, tt_driver_class' \
      'FT_Module_Class, sfnt_module_class' \
      'FT_Renderer_Class, ft_smooth_renderer_class' 'FT_Renderer_Class, ft_raster1_renderer_class' ;;
  esac
}

# A library is rebuilt when what it is built from changes: its options and,
# for Box2D, the settings header, for SDL and FreeType what trims them.
stamp_of() {
  {
    lib_options "$1"
    if [ "$1" = box2d ]; then cat "$root/engine/physics/box2d_settings/b2_user_settings.h"; fi
    trim_header "$1"
    if [ "$1" = freetype ]; then trim_header ftmodule; fi
  } |
    sha256sum | cut -c1-16
}

build_libs() {
  local s dir
  mkdir -p "$cache/box2d-settings" "$cache/trim"
  trim_header libsdl2 >"$cache/trim/sdl.h"
  trim_header freetype >"$cache/trim/freetype.h"
  trim_header ftmodule >"$cache/trim/ftmodule.h"
  cmp -s "$root/engine/physics/box2d_settings/b2_user_settings.h" "$cache/box2d-settings/b2_user_settings.h" ||
    cp "$root/engine/physics/box2d_settings/b2_user_settings.h" "$cache/box2d-settings/"
  for s in "${sources[@]}"; do
    [ "$(cat "$cache/stamp/$s" 2>/dev/null)" = "$(stamp_of "$s")" ] && continue
    dir=$(ls -d "$cache/src/$s"-[0-9]*/ | sort -V | tail -1)
    log "building $s ($(basename "$dir")) for wasm32"
    local t0=$SECONDS
    rm -rf "$cache/build/$s"
    # shellcheck disable=SC2046
    emcmake cmake -S "$dir" -B "$cache/build/$s" -G Ninja -DCMAKE_BUILD_TYPE=Release \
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
t_game=$SECONDS
build=$root/build-wasm
site=$root/build-web
log "building the game for the browser in $build"
# The page's data file: the assets without JSON's white space, the fonts with
# only the glyphs the game can show (Debian's python has fontTools).
packed=$build/packed
/usr/bin/python3 "$root/web/pack_assets.py" --assets "$root/assets" \
  --fonts /usr/share/fonts/truetype/dejavu --font DejaVuSans.ttf --font DejaVuSans-Bold.ttf \
  --out "$packed.new" 2>"$cache/pack.log" || { cat "$cache/pack.log"; exit 1; }
# Only a changed pack touches the preloaded files (and relinks the game).
if ! diff -r -q "$packed.new" "$packed" >/dev/null 2>&1; then
  rm -rf "$packed" && mv "$packed.new" "$packed"
else
  rm -rf "$packed.new"
fi
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DPLONK_WEB_ASSETS="$packed/assets" -DPLONK_WEB_FONTS="$packed/fonts" \
  >"$cache/configure-game.log" 2>&1 || { tail -30 "$cache/configure-game.log"; exit 1; }
cmake --build "$build" --target plonkaroo >"$cache/build-game.log" 2>&1 ||
  { grep -E -A5 "error|FAILED" "$cache/build-game.log" | head -60; exit 1; }
# The page's folder: the page, the game, the web app's manifest, icons and
# service worker, and gzip copies (web/site.py).
cache_name=$(/usr/bin/python3 "$root/web/site.py" --game "$build/app" --web "$root/web" \
  --icon "$root/packaging/com.example.plonkaroo.svg" --out "$site") || exit 1
page=(index.html plonkaroo.js plonkaroo.wasm plonkaroo.data)
raw=$(cd "$site" && cat "${page[@]}" | wc -c)
packed_size=$(cd "$site" && cat "${page[@]/%/.gz}" | wc -c)
log "game built in $((SECONDS - t_game)) s; the page is $site/index.html (offline cache $cache_name)"
for f in "${page[@]}"; do
  printf '   %-16s %9d bytes, %9d gzip-compressed' "$f" "$(wc -c <"$site/$f")" "$(wc -c <"$site/$f.gz")"
  [ -f "$site/$f.br" ] && printf ', %9d Brotli' "$(wc -c <"$site/$f.br")"
  printf '\n'
done
log "to download: $packed_size bytes gzip-compressed ($raw bytes)"
if [ -f "$site/index.html.br" ]; then
  log "to download with Brotli: $(cd "$site" && cat "${page[@]/%/.br}" | wc -c) bytes"
fi

if [ $serve -eq 1 ]; then
  log "serving $site at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 "$root/web/serve.py" --port "$port" --dir "$site"
fi
