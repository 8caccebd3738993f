#!/usr/bin/env bash
# Installs what the two builds and the test rig need on a Debian 12 machine
# (run as root), then the locales of the rig's code page settings
# (install-locales.sh). Safe to run again: packages and locales already
# present are skipped.
set -euo pipefail

PACKAGES=(
  cmake make g++ pkg-config git
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  libgtest-dev googletest
  libdeflate-dev zlib1g-dev
  wine wine32:i386 fonts-wine xvfb xauth
  locales fonts-wqy-microhei
  zip unzip 7zip libarchive-tools python3 file
  clang libclang-rt-14-dev
  lib32stdc++-12-dev libc6-dev-i386 zlib1g-dev:i386 libdeflate-dev:i386 libgtest-dev:i386
  osslsigncode openssl
  lintian dpkg-dev
  nsis
  zopfli
)

missing=()
need_i386=0
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
    [[ $p == *:i386 ]] && need_i386=1
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run as root to install them" >&2
    exit 1
  fi
  if [ $need_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/install-locales.sh"
