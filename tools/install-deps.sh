#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need. Safe to run again: it only
# asks apt for what is missing, and runs 'apt-get update' once, only when something is.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  liblua5.2-dev lua-filesystem-dev
  libboost-thread-dev libboost-system-dev libboost-filesystem-dev libboost-date-time-dev
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libegl1-mesa-dev libgl1-mesa-dri
  libstb-dev libfreetype-dev fonts-dejavu-core
  libgtk-3-dev
  libopenal-dev libsndfile1-dev
  libpugixml-dev zlib1g-dev tiled
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format lld
  xvfb xauth libxtst-dev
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
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
