#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build build --target help | grep -q '\blumoquill\b'; then
  echo "The program entry (operator/main.cpp) has not been built yet; nothing to run." >&2
  exit 1
fi
cmake --build build --target lumoquill -j "$(nproc)"
exec build/lumoquill "$@"
