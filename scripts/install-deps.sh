#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Checks each one first, so a second run costs about a second.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config jq
  libsdl2-dev libepoxy-dev libgl-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xauth xdotool openbox
  libfreetype-dev libopenjp2-7-dev libvorbis-dev
  zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libopenmpt-dev liblua5.4-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 desktop-file-utils groff-base
  clang-14 libclang-rt-14-dev llvm-14 lld-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
log=$(mktemp)
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log"
  echo "install-deps: apt-get failed" >&2
  exit 1
fi
rm -f "$log"
