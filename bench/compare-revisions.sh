#!/usr/bin/env bash
# Times the window of this tree side by side with the window of an older revision, in one run:
# the size report of the million tree (which shows its running figures while it counts) and the
# start in, and the entering of, a directory of 100,000 subdirectories; and the walk tool on
# wide-tree and one-dir. Prints the medians of each and the ratios this tree / the older one.
#
#   bench/compare-revisions.sh OLD_REVISION [report | start | enter | walk ...]
#
# Default: all four. walk runs each revision's own varnelo-walk, on one thread and on every core
# (walk-TREE-1-... and walk-TREE-all-...), 5 rounds each: this tree's with each file of several
# links counted once (-once, its default) and counted at each link (-links, --count-links), the
# older one as it is (on trees without hard links the rules give the same figures).
#
# The older revision is checked out into a worktree (build-bench-old/source), and both trees
# build the bench programs of this tree (bench/report-bench.cpp, bench/start-bench.cpp), so that
# the same measurement runs on both. Each program runs RUNS times (default 7) per revision, the
# two revisions back to back, which goes first alternating; each run gives the median of its own
# rounds. Printed per measure: the median of the runs for each revision, the median of the pairs'
# ratios new / old (the figure to read: it cancels what the machine does between pairs), and the
# range of those ratios. CPU time is the whole process's (every thread), wall time the window's own.
#
# Environment: BENCH_DIR (default /tmp/varnelo-bench) holds the trees, built on the first run and
# kept; RUNS as above.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
old_rev=${1:?usage: bench/compare-revisions.sh OLD_REVISION [report | start | enter | walk ...]}
shift
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(report start enter walk)
bench_dir=${BENCH_DIR:-/tmp/varnelo-bench}
runs=${RUNS:-7}

bash "$top/scripts/setup.sh" --bench >&2
trees=()
for program in "${programs[@]}"; do
  case $program in
    report) trees+=(million) ;;
    start | enter) trees+=(subdirs) ;;
    walk) trees+=(wide-tree one-dir) ;;
    *) echo "no such program: $program" >&2; exit 2 ;;
  esac
done
python3 "$top/bench/make-trees.py" "$bench_dir" $(printf '%s\n' "${trees[@]}" | sort -u)

# The older revision's checkout and build are kept between runs, for a quicker next run.
old_tree="$top/build-bench-old/source"
if [ -d "$old_tree" ]; then
  git -C "$old_tree" checkout -q --force --detach "$old_rev"
else
  rm -rf "$top/build-bench-old"
  git -C "$top" worktree prune
  git -C "$top" worktree add -q --detach "$old_tree" "$old_rev"
fi
cp "$top/bench/CMakeLists.txt" "$top/bench/Timing.h" "$top/bench/WindowBench.h" \
  "$top/bench/report-bench.cpp" "$top/bench/start-bench.cpp" "$top/bench/paint-bench.cpp" \
  "$old_tree/bench/"
# The bench folder's CMakeLists names every bench program: those the older revision lacks come
# along so that it configures (they are not built); its own varnelo-walk stays its own.
cp -n "$top"/bench/*.cpp "$top"/bench/*.h "$old_tree/bench/"
cp "$top/tests/support/ThreadsStarted.h" "$top/tests/support/ThreadsStarted.cpp" \
  "$old_tree/tests/support/"

build() {  # SOURCE BUILD_DIR
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" --target varnelo-report-bench varnelo-start-bench varnelo-walk \
    -j "$(nproc)" >/dev/null
}
echo "building $old_rev and this tree ..." >&2
build "$old_tree" "$top/build-bench-old/build"
build "$top" "$top/build-bench"

export QT_QPA_PLATFORM=offscreen
declare -A values ratios
record() {  # TABLE KEY VALUE
  local -n table=$1
  table[$2]="${table[$2]:-} $3"
}
# The walk tool's measures: BUILD_DIR WHICH (old or new). Each command runs 5 times; the medians
# of its wall time and of its CPU time (user + system, every thread: bash's time, in ms).
measure_walk() {
  local tree threads rule flags
  for tree in wide-tree one-dir; do
    for threads in 1 all; do
      for rule in once links; do
        flags=()
        [ "$threads" = 1 ] && flags+=(--threads 1)
        [ "$2" = new ] && [ "$rule" = links ] && flags+=(--count-links)
        local times=()
        for _ in 1 2 3 4 5; do
          times+=("$( { TIMEFORMAT='%3R %3U %3S'
                       time "$1/varnelo-walk" "${flags[@]}" "$bench_dir/$tree" >/dev/null; } 2>&1)")
        done
        local name="walk-$tree-$threads-$rule"
        echo "$name-cpu $(printf '%s\n' "${times[@]}" | awk '{ print $2 + $3 }' | median)"
        echo "$name-wall $(printf '%s\n' "${times[@]}" | awk '{ print $1 }' | median)"
      done
    done
  done
}

# The measures a program prints, as "name value" lines: PROGRAM BUILD_DIR WHICH (old or new)
measure() {
  case $1 in
    walk) measure_walk "$2" "$3" ;;
    report)
      "$2/bench/varnelo-report-bench" "$bench_dir/million" 3 | awk '
        $1 == "pie" {print "report-pie-cpu", $2; print "report-pie-wall", $3}
        /^pie, grid/ {print "report-all-cpu", $5; print "report-all-wall", $6}' ;;
    start | enter)
      "$2/bench/varnelo-start-bench" "$1" "$bench_dir/subdirs" 5 |
        awk '$1 ~ /-(first|again)$/ {print $1 "-cpu", $2; print $1 "-wall", $3}' ;;
  esac
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {
  printf "%.3f-%.3f", lo, hi}'; }

# Each program runs for both revisions back to back (which goes first alternates), so that each
# pair meets the machine in the same state; a pair's ratio is new / old.
old_build="$top/build-bench-old/build"
new_build="$top/build-bench"
for run in $(seq "$runs"); do
  echo "run $run of $runs ..." >&2
  for program in "${programs[@]}"; do
    if [ $((run % 2)) -eq 1 ]; then
      old_out=$(measure $program "$old_build" old)
      new_out=$(measure $program "$new_build" new)
    else
      new_out=$(measure $program "$new_build" new)
      old_out=$(measure $program "$old_build" old)
    fi
    while read -r name old_value; do
      new_value=$(awk -v n="$name" '$1 == n {print $2}' <<<"$new_out")
      record values "old $name" "$old_value"
      record values "new $name" "$new_value"
      record ratios "$name" "$(awk -v n="$new_value" -v o="$old_value" 'BEGIN {print n / o}')"
    done <<<"$old_out"
  done
done

echo "$runs runs (seconds); old = $old_rev, new = $(git -C "$top" rev-parse --short HEAD)"
printf '%-30s %8s %8s %12s %14s\n' measure old new "new/old" "pairs' range"
names=()
for program in "${programs[@]}"; do
  case $program in
    report) names+=(report-pie-cpu report-pie-wall report-all-cpu report-all-wall) ;;
    start | enter) names+=("$program"-{first,again}-{cpu,wall}) ;;
    walk) names+=(walk-{wide-tree,one-dir}-{1,all}-{once,links}-{cpu,wall}) ;;
  esac
done
for name in "${names[@]}"; do
  printf '%-30s %8.3f %8.3f %12.3f %14s\n' "$name" "$(median <<<"${values[old $name]}")" \
    "$(median <<<"${values[new $name]}")" "$(median <<<"${ratios[$name]}")" \
    "$(spread <<<"${ratios[$name]}")"
done
