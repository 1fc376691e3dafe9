#!/usr/bin/env bash
# Prepares everything the WebAssembly build needs: Debian's Emscripten, Node and Chromium, and the
# libraries Debian ships only for the host (SDL2, Bullet), rebuilt for WebAssembly from Debian's own
# sources into a cache folder. Recast/Detour is compiled by the web build itself from the copy named by
# HALLPASS_RECAST_SOURCE. Run it again at will: what is built already is kept.
#
#   scripts/install-web-deps.sh            # cache in ${HALLPASS_WEB_DEPS:-~/.cache/hallpass-web}
#
# Needs root (or sudo) only the first time, to install packages and add Debian's source index.
set -euo pipefail

cache="${HALLPASS_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/hallpass-web}"
sdl_version="2.26.5+dfsg-1"
bullet_version="3.24+dfsg-2"
# Debian's emcc loads its JavaScript tools from Debian's node modules.
export NODE_PATH=/usr/share/nodejs

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

packages=(emscripten chromium dpkg-dev cmake ninja-build python3)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
# A Node.js installed from elsewhere brings its own npm (and Debian's npm conflicts with it).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
sources=/etc/apt/sources.list.d/hallpass-deb-src.sources
if [ ! -e "$sources" ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "install-web-deps: adding Debian's source index ($sources)"
  "${sudo[@]}" tee "$sources" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi
if [ "${#missing[@]}" -gt 0 ] || [ -n "${need_update:-}" ]; then
  "${sudo[@]}" apt-get update
  [ "${#missing[@]}" -eq 0 ] || "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache/src" "$cache/prefix/lib" "$cache/prefix/include"
prefix="$cache/prefix"
jobs="$(nproc)"

# One stamp per library and version, so a new pin rebuilds only that library.
built() { [ -e "$cache/$1.stamp" ] && [ "$(cat "$cache/$1.stamp")" = "$2" ]; }
fetch() { # package version -> source folder
  local dir
  dir="$cache/src/$1-$2"
  if [ ! -d "$dir" ]; then
    rm -rf "$cache/src/tmp" && mkdir -p "$cache/src/tmp"
    (cd "$cache/src/tmp" && apt-get source -q "$1=$2" >/dev/null)
    mv "$(find "$cache/src/tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir"
    rm -rf "$cache/src/tmp"
  fi
  echo "$dir"
}

if ! built sdl2 "$sdl_version"; then
  echo "install-web-deps: SDL2 $sdl_version for WebAssembly"
  src="$(fetch libsdl2 "$sdl_version")"
  rm -rf "$cache/build/sdl2"
  emcmake cmake -S "$src" -B "$cache/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$cache/build/sdl2" -j "$jobs" >/dev/null
  cmake --install "$cache/build/sdl2" >/dev/null
  echo "$sdl_version" >"$cache/sdl2.stamp"
fi

if ! built bullet "$bullet_version"; then
  echo "install-web-deps: Bullet $bullet_version (collision and maths) for WebAssembly"
  src="$(fetch bullet "$bullet_version")"
  rm -rf "$cache/build/bullet"
  emcmake cmake -S "$src" -B "$cache/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF \
    -DUSE_DOUBLE_PRECISION=OFF >/dev/null
  cmake --build "$cache/build/bullet" -j "$jobs" --target BulletCollision LinearMath >/dev/null
  find "$cache/build/bullet" -name 'libBulletCollision.a' -exec cp {} "$prefix/lib/" \;
  find "$cache/build/bullet" -name 'libLinearMath.a' -exec cp {} "$prefix/lib/" \;
  rm -rf "$prefix/include/bullet" && mkdir -p "$prefix/include/bullet"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  echo "$bullet_version" >"$cache/bullet.stamp"
fi

echo "install-web-deps: ready in $cache"
