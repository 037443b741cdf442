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

# Writes deb-src entries for the Debian archive the machine installs from:
# every "deb" entry whose suite is this release (or its -updates/-security).
write_deb_src() {
  local codename out=$1
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "web.sh: cannot tell the Debian release from /etc/os-release" >&2; exit 1; }
  python3 - "$codename" "$out" <<'EOF'
import glob, re, sys
codename, out = sys.argv[1], sys.argv[2]
ok = lambda s: s == codename or s.startswith(codename + "-")
lines = []
def add(uri, suite, comps, signed):
    opt = f"[signed-by={signed}] " if signed else ""
    lines.append(f"deb-src {opt}{uri} {suite} {' '.join(comps)}")
for f in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        text = open(f).read()
    except OSError:
        continue
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        m = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
        if m and ok(m.group(3)):
            s = re.search(r"signed-by=(\S+?)[\s\]]", m.group(1) or "")
            add(m.group(2), m.group(3), m.group(4).split(), s.group(1) if s else None)
for f in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(f).read()):
        fields, key = {}, None
        for line in stanza.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace() and key:
                fields[key] += " " + line.strip()
            elif ":" in line:
                key, val = line.split(":", 1)
                key = key.strip().lower(); fields[key] = val.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                if ok(suite):
                    add(uri, suite, fields.get("components", "main").split(), fields.get("signed-by"))
if not lines:
    sys.exit("web.sh: no Debian archive entry found in /etc/apt/sources.list*")
open(out, "w").write("\n".join(lines) + "\n")
EOF
}

fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/src" "$cache/dl"
  write_deb_src "$apt/sources.list.d/debian-src.list"
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User="$(id -un)")
  log "reading the archive's source index (private apt state in $apt)"
  apt-get "${opts[@]}" -qq update
  for s in "${sources[@]}"; do
    if [ -n "$(ls -d "$cache/src/$s"-[0-9]*/ 2>/dev/null)" ]; then continue; fi
    log "fetching source package $s"
    rm -rf "$cache/dl/$s" && mkdir -p "$cache/dl/$s"
    (cd "$cache/dl/$s" && apt-get "${opts[@]}" -qq source --download-only "$s")
    local dsc version
    dsc=$(ls "$cache/dl/$s"/*.dsc)
    version=$(basename "$dsc" .dsc | sed 's/^[^_]*_//')
    rm -rf "$cache/src/.unpacking"
    dpkg-source --no-check -x "$dsc" "$cache/src/.unpacking" >/dev/null
    mv "$cache/src/.unpacking" "$cache/src/$s-$version"
    rm -f "$cache/src/"*.tar.* "$cache/src/"*.asc
    rm -rf "$cache/dl/$s"
  done
}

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
