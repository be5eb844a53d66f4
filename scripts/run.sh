#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# grep reads the whole list: with -q it would stop early, and make's broken pipe would fail
# the pipeline under pipefail although the program is there.
if ! cmake --build build --target help | grep '\blumoquill\b' >/dev/null; then
  echo "The program entry (operator/app/main.cpp) has not been built yet; nothing to run." >&2
  exit 1
fi
cmake --build build --target lumoquill -j "$(nproc)"
exec build/lumoquill "$@"
