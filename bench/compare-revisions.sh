#!/usr/bin/env bash
# Times the window of this tree side by side with the window of an older revision, in one run:
# the size report of the million tree (which shows its running figures while it counts) and the
# start in, and the entering of, a directory of 100,000 subdirectories. Prints the medians of
# each and the ratios this tree / the older one.
#
#   bench/compare-revisions.sh OLD_REVISION
#
# The older revision is checked out into a worktree (build-bench-old/source), and both trees
# build the bench programs of this tree (bench/report-bench.cpp, bench/start-bench.cpp), so that
# the same measurement runs on both. Each program runs RUNS times (default 7) per revision, the
# revisions alternating; each run gives the median of its own rounds, and the median of the runs
# is printed. CPU time is the whole process's (every thread), wall time the window's own.
#
# Environment: BENCH_DIR (default /tmp/varnelo-bench) holds the trees, built on the first run and
# kept; RUNS as above.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
old_rev=${1:?usage: bench/compare-revisions.sh OLD_REVISION}
bench_dir=${BENCH_DIR:-/tmp/varnelo-bench}
runs=${RUNS:-7}

bash "$top/scripts/setup.sh" --bench >&2
python3 "$top/bench/make-trees.py" "$bench_dir" million subdirs

# The older revision's checkout and build are kept between runs, for a quicker next run.
old_tree="$top/build-bench-old/source"
if [ -d "$old_tree" ]; then
  git -C "$old_tree" checkout -q --force --detach "$old_rev"
else
  rm -rf "$top/build-bench-old"
  git -C "$top" worktree prune
  git -C "$top" worktree add -q --detach "$old_tree" "$old_rev"
fi
cp "$top/bench/CMakeLists.txt" "$top/bench/Timing.h" "$top/bench/report-bench.cpp" \
  "$top/bench/start-bench.cpp" "$old_tree/bench/"

build() {  # SOURCE BUILD_DIR
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" --target varnelo-report-bench varnelo-start-bench -j "$(nproc)" >/dev/null
}
echo "building $old_rev and this tree ..." >&2
build "$old_tree" "$top/build-bench-old/build"
build "$top" "$top/build-bench"

export QT_QPA_PLATFORM=offscreen
declare -A values
record() {  # REVISION NAME VALUE
  values[$1 $2]="${values[$1 $2]:-} $3"
}
run_once() {  # REVISION BUILD_DIR
  local out
  out=$("$2/bench/varnelo-report-bench" "$bench_dir/million" 3)
  record "$1" report-pie-cpu "$(awk '$1 == "pie" {print $2}' <<<"$out")"
  record "$1" report-pie-wall "$(awk '$1 == "pie" {print $3}' <<<"$out")"
  record "$1" report-all-cpu "$(awk '/^pie, grid/ {print $5}' <<<"$out")"
  record "$1" report-all-wall "$(awk '/^pie, grid/ {print $6}' <<<"$out")"
  for mode in start enter; do
    out=$("$2/bench/varnelo-start-bench" $mode "$bench_dir/subdirs" 5)
    for when in first again; do
      record "$1" $mode-$when-cpu "$(awk -v m=$mode-$when '$1 == m {print $2}' <<<"$out")"
      record "$1" $mode-$when-wall "$(awk -v m=$mode-$when '$1 == m {print $3}' <<<"$out")"
    done
  done
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for run in $(seq "$runs"); do
  echo "run $run of $runs ..." >&2
  if [ $((run % 2)) -eq 1 ]; then
    run_once old "$top/build-bench-old/build"
    run_once new "$top/build-bench"
  else
    run_once new "$top/build-bench"
    run_once old "$top/build-bench-old/build"
  fi
done

echo "median of $runs runs (seconds); old = $old_rev, new = $(git -C "$top" rev-parse --short HEAD)"
printf '%-18s %10s %10s %8s\n' measure old new "new/old"
for name in report-pie-cpu report-pie-wall report-all-cpu report-all-wall \
  start-first-cpu start-first-wall start-again-cpu start-again-wall \
  enter-first-cpu enter-first-wall enter-again-cpu enter-again-wall; do
  old=$(median <<<"${values[old $name]}")
  new=$(median <<<"${values[new $name]}")
  printf '%-18s %10.3f %10.3f %8.3f\n' "$name" "$old" "$new" "$(awk -v n="$new" -v o="$old" 'BEGIN {print n / o}')"
done
