#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing the game needs.
# Works as root; uses sudo otherwise.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git python3
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev librecast-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libembree-dev
  xvfb xauth xdotool libgl1-mesa-dri
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
