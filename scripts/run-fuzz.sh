#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each from its seed corpus
# for a while: scripts/run-fuzz.sh [seconds per target, default 30]. Findings are written
# into the build folder and make the script fail.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build="$here/${VM_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DVM_FUZZ=ON -DVM_SANITIZE=ON \
  -DVM_WERROR=ON -DVM_BUILD_BENCH=OFF -DVM_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for dir in "$here"/fuzz/*/; do
  [ -f "$dir/CMakeLists.txt" ] && targets+=("$(basename "$dir")")
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"
for name in "${targets[@]}"; do
  # Each run works on a copy of the seeds, so that the corpus it grows stays out of the tree.
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/findings"
  cp -n "$here/fuzz/$name/seeds/"* "$corpus/" 2>/dev/null || true
  echo "=== fuzzing $name for ${seconds}s ==="
  "$build/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$corpus" 2>&1 |
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+== ERROR|SUMMARY)' ||
    true
  if ls "$build/findings/$name-"* >/dev/null 2>&1; then
    echo "fuzzing $name found a fault: $(ls "$build/findings/$name-"*)" >&2
    exit 1
  fi
done
