#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev nlohmann-json3-dev libgcrypt20-dev libssl-dev libcurl4-openssl-dev libcli11-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libcairo2-dev libmp3lame-dev zlib1g-dev libdeflate-dev libpugixml-dev fonts-dejavu-core libmpg123-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev python3 openssl
  clang libclang-rt-14-dev clang-format git
  xvfb xauth xdotool openbox appstream
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "zubzubs: installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""
elif command -v sudo >/dev/null 2>&1; then sudo="sudo"
else
  echo "zubzubs: cannot install packages (not root and no sudo). Please install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=600 -y -q)
$sudo apt-get "${apt_opts[@]:0:2}" update -q
$sudo apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"
