#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test:
# the normal build, the sanitizer build, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${LUMO_FUZZ_SECONDS:-60}
fuzz_input_seconds=${LUMO_FUZZ_INPUT_SECONDS:-5}

# One virtual display for every GUI test of both builds.
run_ctest() {
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300
}

echo "== house rules (format, layers)"
bash scripts/check_format.sh
bash scripts/check_layers.sh

echo "== build/ (release with debug info, benchmarks built, not run)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_BENCH=ON
cmake --build build -j "$jobs"
run_ctest build

echo "== scripts/run.sh from a folder outside the repository"
bash tests/scripts/run_sh_test.sh

echo "== build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
run_ctest build-asan

if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  echo "== build-fuzz/ (libFuzzer, ${fuzz_seconds}s each, all at once; ${fuzz_input_seconds}s per input)"
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz -j "$jobs"
  pids=()
  names=()
  for src in tests/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    work="build-fuzz/corpus-$name"
    rm -rf "$work" && mkdir -p "$work"
    seeds="tests/fuzz/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    # Inputs up to 64 KB (long single subtitles among them), and an input that takes more than
    # a few seconds counts as a failure like a crash: a slow case must not come back unseen.
    ( cd build-fuzz && "./fuzz_$name" -max_total_time="$fuzz_seconds" -max_len=65536 \
        -timeout="$fuzz_input_seconds" -rss_limit_mb=2048 \
        -print_final_stats=1 "../$work" ${seeds:+"../$seeds"} >"fuzz_$name.log" 2>&1 ) &
    pids+=($!)
    names+=("$name")
  done
  fuzz_failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "fuzz ${names[$i]}: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz_${names[$i]}.log" | grep -o '[0-9]*$') runs)"
    else
      echo "fuzz ${names[$i]}: FAILED"; tail -n 60 "build-fuzz/fuzz_${names[$i]}.log"; fuzz_failed=1
    fi
  done
  [ "$fuzz_failed" -eq 0 ] || exit 1
fi
echo "== all tests passed"
