#!/usr/bin/env bash
# Prepares this machine for building and testing tamrok. Idempotent: a machine that already has
# everything passes through in seconds.
#
#  1. Debian packages for the build, the tests and the program.
#  2. SDL3 (3.2 series) and Dear ImGui (1.92 series), which Debian 12 does not package: their
#     source packages come from newer Debian suites (source only, never binaries), SDL3 is built
#     with the project's own patches into a cache prefix, and ImGui's sources are kept there for
#     the project's build to compile.
#
# Prints the cache location as the last line of output: "TAMROK_DEPS=<folder>".
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TAMROK_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tamrok-deps}"
jobs="${TAMROK_SETUP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

log() { printf 'setup: %s\n' "$*" >&2; }

packages=(
  build-essential cmake ninja-build nasm pkg-config dpkg-dev ca-certificates
  zlib1g-dev libarchive-dev libfluidsynth3 libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools spirv-tools spirv-cross libvulkan-dev mesa-vulkan-drivers
  # The Vulkan validation layer, switched on by the GPU tests that run on Mesa's software driver.
  vulkan-validationlayers
  xvfb xauth timgm6mb-soundfont unifont
  zip unzip 7zip pngcheck python3 python3-pil sdcc
  # The compiler of every build (clang: faster to compile with, its sanitizers and libFuzzer).
  clang libclang-rt-14-dev
  # LLVM's linker, which links the sanitized test programs in a third of the time.
  lld
  # What SDL3 needs for X11, audio, GPU and input on Linux.
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev libxss-dev
  libxtst-dev libxkbcommon-dev libasound2-dev libpulse-dev libdrm-dev libgbm-dev
  libegl1-mesa-dev libgl-dev libgles-dev libudev-dev libdbus-1-dev libibus-1.0-dev
  # The file-dialog helper SDL3 runs on a desktop without an XDG portal (the ROM screen's picker).
  zenity
)

missing=()
for p in "${packages[@]}"; do
  [[ "$p" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

src_list=/etc/apt/sources.list.d/tamrok-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  # The machine's own Debian mirror, as its binary sources name it.
  mirror="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
  if [ -z "$mirror" ]; then
    mirror="$(awk '$1 == "deb" && $0 ~ /bookworm/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
      /etc/apt/sources.list 2>/dev/null || true)"
  fi
  [ -n "$mirror" ] || { log "cannot find this machine's Debian mirror in its apt sources"; exit 1; }
  # Source packages only: SDL3 and ImGui are built here, nothing binary comes from these suites.
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: $mirror
Suites: trixie sid
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  log "installing ${#missing[@]} Debian packages"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  if [ "${#missing[@]}" -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# Newest version of a source package in a suite whose upstream version starts with a prefix.
# Prints nothing when the suite does not serve one.
newest_source() { # package suite prefix
  local pkg="$1" suite="$2" prefix="$3"
  apt-get source --print-uris -qq "$pkg/$suite" >/dev/null 2>&1 || true
  apt-cache showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' |
    grep -E "^([0-9]+:)?${prefix//./\\.}" | sort -V | tail -n 1
}

mkdir -p "$cache"
stamp="$cache/sources.lock"
if [ -f "$stamp" ] && [ -z "${TAMROK_REFRESH_DEPS:-}" ]; then
  # shellcheck disable=SC1090
  . "$stamp"
else
  sdl_version="$(newest_source libsdl3 trixie 3.2)"
  imgui_version="$(newest_source imgui sid 1.92)"
  if [ -z "$sdl_version" ] || [ -z "$imgui_version" ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    sdl_version="$(newest_source libsdl3 trixie 3.2)"
    imgui_version="$(newest_source imgui sid 1.92)"
  fi
  [ -n "$sdl_version" ] || { log "no libsdl3 3.2 source package found"; exit 1; }
  [ -n "$imgui_version" ] || { log "no imgui 1.92 source package found"; exit 1; }
fi

fetch_source() { # package version destination
  local pkg="$1" version="$2" dest="$3"
  [ -d "$dest" ] && return 0
  local tmp
  tmp="$(mktemp -d "$cache/fetch.XXXXXX")"
  chmod 755 "$tmp"  # apt downloads as its own user
  (cd "$tmp" && apt-get source --download-only -qq "$pkg=$version" >/dev/null &&
    dpkg-source -x --no-check ./*.dsc src >/dev/null)
  mv "$tmp/src" "$dest"
  rm -rf "$tmp"
}

sdl_src="$cache/libsdl3-$sdl_version"
imgui_src="$cache/imgui-$imgui_version"
fetch_source libsdl3 "$sdl_version" "$sdl_src"
fetch_source imgui "$imgui_version" "$imgui_src"
printf 'sdl_version=%q\nimgui_version=%q\n' "$sdl_version" "$imgui_version" >"$stamp"

# The SDL build depends on its version, the project's patches, the C sources the patches include
# (copied beside SDL's Vulkan driver) and the build options below.
sdl_options=(-DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF
  -DSDL_WAYLAND=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_INSTALL_TESTS=OFF -DSDL_RPATH=ON)
patch_dir="$here/src/engine/sdl_ext/patches"
driver_dir="$here/src/engine/sdl_ext/driver"
patches() { find "$patch_dir" -type f -name '*.patch' 2>/dev/null | sort || true; }
driver_sources() { find "$driver_dir" -type f -name '*.h' 2>/dev/null | sort || true; }
key="$( { echo "$sdl_version"; echo "${sdl_options[*]}"; patches | xargs -r cat;
  driver_sources | xargs -r cat; } |
  sha1sum | cut -c1-12)"
sdl_prefix="$cache/sdl3-$key"

if [ ! -f "$sdl_prefix/.complete" ]; then
  log "building SDL $sdl_version (key $key) with $jobs jobs"
  work="$(mktemp -d "$cache/sdl-build.XXXXXX")"
  cp -a "$sdl_src" "$work/src"
  for p in $(patches); do
    patch -d "$work/src" -p1 --quiet <"$p"
  done
  for f in $(driver_sources); do
    cp "$f" "$work/src/src/gpu/vulkan/"
  done
  rm -rf "$sdl_prefix"
  cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sdl_prefix" "${sdl_options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; exit 1; }
  cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; exit 1; }
  cmake --install "$work/build" >/dev/null
  touch "$sdl_prefix/.complete"
  rm -rf "$work"
fi

ln -sfn "$sdl_prefix" "$cache/sdl3"
ln -sfn "$imgui_src" "$cache/imgui"
echo "TAMROK_DEPS=$cache"
