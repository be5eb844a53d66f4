#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the project differs from .clang-format.
# Fixtures, fuzz corpora and build folders are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
  grep -vE '^(tests/fixtures/|tests/fuzz/corpus/|build)' || true)
# One clang-format per batch of files, on every core; each warning line starts with its file.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 |
  grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error):' | cut -d: -f1 | sort -u || true)
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted (run clang-format -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ok (${#files[@]} files)"
