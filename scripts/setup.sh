#!/usr/bin/env bash
# Installs what building, running and testing QuartzMint need (Debian 12);
# does nothing when every package is there.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 xvfb xauth
  # file systems and access lists the file writer is tested on
  fusefat dosfstools e2fsprogs acl
  # tools the tests compare our files with
  file netpbm imagemagick giflib-tools gifsicle libjpeg-turbo-progs jpeginfo python3-pil binutils
)
# One query for all: a package counts when dpkg reports it installed ("ii").
declare -A installed=()
while read -r status name; do
  if [ "$status" = ii ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
