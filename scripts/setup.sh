#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program need,
# only those missing. Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

LUMO_PACKAGES=(
  cmake make g++ pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev
  libboost-dev libboost-program-options-dev libboost-regex-dev libboost-thread-dev
  libboost-date-time-dev libboost-system-dev libboost-chrono-dev
  libsodium-dev libxss-dev
  xvfb xauth xdotool x11-utils imagemagick
  fonts-dejavu-core
)

lumo_missing=()
for p in "${LUMO_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    lumo_missing+=("$p")
  fi
done
if [ ${#lumo_missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${lumo_missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y --no-install-recommends "${lumo_missing[@]}"
fi
