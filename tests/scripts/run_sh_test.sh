#!/usr/bin/env bash
# scripts/run.sh started from a folder outside the repository: the program runs there, with
# the arguments as typed (spaces too), and standard output holds only what the program writes.
# Run by scripts/test.sh once build/ is built.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d /tmp/lumo-run-sh.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"  # default settings, so the default colours
mkdir -p "$HOME" "$work/show files"
cd "$work/show files"

failed=0
fail() {
  echo "run.sh test FAILED: $*"
  failed=1
}
expect_file() {  # path, expected text
  if [ ! -f "$1" ]; then
    fail "$1 was not written in $(pwd)"
  elif [ "$(cat "$1")" != "$2" ]; then
    fail "$1 holds:"$'\n'"$(cat "$1")"
  fi
}

printf '*Ann: Good evening.\n@Bob: Hello!\n' >"my talk.txt"
tags='<font color="#00ff00">-Ann: Good evening.</font>
<font color="#ffff00">-Bob: Hello!</font>'
had_repo_out=0
[ -e "$repo/out.txt" ] && had_repo_out=1

bash "$repo/scripts/run.sh" --to-srt-tags "my talk.txt" --output-file "tags here.txt" \
  >stdout 2>stderr || fail "--output-file: exit code $?: $(cat stderr)"
expect_file "tags here.txt" "$tags"
[ -s stdout ] && fail "--output-file: standard output holds: $(cat stdout)"

bash "$repo/scripts/run.sh" --to-srt-tags "my talk.txt" >stdout 2>stderr ||
  fail "no --output-file: exit code $?: $(cat stderr)"
expect_file out.txt "$tags"
[ -s stdout ] && fail "no --output-file: standard output holds: $(cat stdout)"
[ "$had_repo_out" -eq 0 ] && [ -e "$repo/out.txt" ] && fail "out.txt was written in the repository"

bash "$repo/scripts/run.sh" --help >stdout 2>stderr || fail "--help: exit code $?: $(cat stderr)"
"$repo/build/lumoquill" --help >usage 2>/dev/null
[ -s usage ] || fail "the program printed no usage"
cmp -s stdout usage || fail "--help: standard output is not the usage alone:"$'\n'"$(cat stdout)"

[ "$failed" -eq 0 ] && echo "run.sh from another folder: ok"
exit "$failed"
