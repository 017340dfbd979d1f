#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang into build-fuzz/ and runs each one on its corpus
# for a bounded time, as many at once as there are cores:
#
#   scripts/fuzz.sh [SECONDS]      # seconds per target, 60 unless given
#
# New inputs go to a temporary folder, never into fuzz/corpus. A crash, a leak, a sanitizer report,
# a hang or a broken property fails the run: the report and the input (build-fuzz/artifacts/) are
# printed. At the end, one line per target: executions, executions per second and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SECONDS per target]" >&2; exit 2; }

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNELO_FUZZ=ON >&2
cmake --build build-fuzz -j "$(nproc)" --target fuzz >&2

targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
logs=build-fuzz/logs
artifacts=build-fuzz/artifacts
rm -rf "$logs" "$artifacts"
mkdir -p "$logs" "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# run TARGET: fuzzes one target; its output goes to $logs/TARGET.log, its exit code to .rc.
run() {
  local target=$1 rc=0
  mkdir -p "$work/$target"
  "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work/$target" "fuzz/corpus/$target" \
    >"$logs/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$target.rc"
}

slots=$(nproc)
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  echo "fuzzing $target for ${seconds}s" >&2
  run "$target" &
done
wait

# stat NAME LOG: one of libFuzzer's final figures.
stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -1; }

passed=0
failed=0
printf '%-14s %12s %8s %6s %7s  %s\n' target executions exec/s cov ft result
for target in "${targets[@]}"; do
  log="$logs/$target.log"
  rc=$(cat "$logs/$target.rc")
  # A sanitizer report that did not stop the run still fails it.
  if [ "$rc" -eq 0 ] && grep -qE 'runtime error|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer' \
    "$log"; then
    rc=1
  fi
  # The coverage reached: the last status line (DONE, or the last before a crash).
  done_line=$(grep -E '^#[0-9]+[[:space:]].* cov: ' "$log" | tail -1 || true)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")
  result=ok
  if [ "$rc" -ne 0 ]; then
    result="FAILED (exit $rc)"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
  printf '%-14s %12s %8s %6s %7s  %s\n' "$target" "$(stat number_of_executed_units "$log")" \
    "$(stat average_exec_per_sec "$log")" "${cov:--}" "${ft:--}" "$result"
done
for target in "${targets[@]}"; do
  [ "$(cat "$logs/$target.rc")" -eq 0 ] && ! grep -qE 'runtime error|Sanitizer' \
    "$logs/$target.log" && continue
  echo "---- $target: $logs/$target.log" >&2
  grep -vE '^#[0-9]+ ' "$logs/$target.log" | tail -60 >&2
  ls "$artifacts/$target"-* 2>/dev/null | sed 's/^/input kept: /' >&2 || true
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
