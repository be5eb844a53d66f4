#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program in the repository's build/ and runs it
# with the given arguments in the folder this script was started from, so that relative paths
# mean what the user typed. Set-up and build messages go to standard error: standard output
# carries only the program's own.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(
  cd "$repo"
  source scripts/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # grep reads the whole list: with -q it would stop early, and make's broken pipe would fail
  # the pipeline under pipefail although the program is there.
  if ! cmake --build build --target help | grep '\blumoquill\b' >/dev/null; then
    echo "The program entry (operator/app/main.cpp) has not been built yet; nothing to run."
    exit 1
  fi
  # Progress lines only for what is built; a failed build still fails here (pipefail).
  cmake --build build --target lumoquill -j "$(nproc)" | { grep -v '^\[ *[0-9]*%\] Built target' || true; }
) >&2
exec "$repo/build/lumoquill" "$@"
