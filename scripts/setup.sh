#!/usr/bin/env bash
# Installs the Debian packages Plonkaroo builds and runs with, skipping those
# already present. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libpugixml-dev nlohmann-json3-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  # the catalogs (msgfmt, msgmerge) and the order of mixed-direction lines
  gettext libfribidi-dev python3-fonttools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # the install check: package metadata validation
  appstream desktop-file-utils
)
# clang 14: the second compiler of scripts/test.sh, and the fuzz targets
# (scripts/fuzz.sh) with libFuzzer and the sanitizers.
packages+=(clang-14 libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
