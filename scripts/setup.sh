#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the suite.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  sharutils uudeview mpack macutils coreutils zip unzip
  mscompress
  clamav
  time bc
  netbase
  python3-aiosmtpd
  libcairo2-dev libpango1.0-dev libx11-dev xvfb xdotool xclip x11-utils fonts-dejavu-core
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
