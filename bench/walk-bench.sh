#!/usr/bin/env bash
# Times varnelo-walk side by side with du, ncdu, gdu and find on synthetic trees, checks that all
# of them find the same totals, and times the size report through the main window.
#
#   bench/walk-bench.sh [--cold] [TREE...]
#
#   TREE: wide-tree  200,000 files in 10,000 directories
#         one-dir    300,000 files in one directory
#         chain      a chain of 200 directories
#         million    1,000,000 entries (for the peak memory)
#         report     the size report of wide-tree through the window, pie alone and all panes
#   Default: all of them; with --cold: wide-tree.
#   --cold drops the page cache (and the kernel's directory and inode caches) before every run of
#   every command; it needs root and a writable /proc/sys/vm/drop_caches, and says so otherwise.
#
# Environment: BENCH_DIR (default /tmp/varnelo-bench) holds the trees, built on the first run and
# kept; RUNS (default 7, with --cold 5) timed rounds per tree.
#
# Per tree: one untimed round gives the outputs to check (and warms the cache); then RUNS rounds,
# each running every command once, in an order that rotates from round to round. Wall times are
# taken around each command (bash's EPOCHREALTIME); peak memory (%M, the largest resident set)
# and CPU time (user + system, all threads) by /usr/bin/time. Medians are printed; the CPU column
# helps to read a run on a busy machine.
#
# The commands timed:
#   varnelo   varnelo-walk DIR              (threads: one per core, more while the disk is waited on)
#   varnelo1  varnelo-walk --threads 1 DIR  (the walk on one thread)
#   du        du -sb -l -x DIR
#   ncdu      ncdu -x -0 -o /dev/null DIR
#   gdu       gdu -n -p -s -a -x --no-prefix DIR
#   find      find DIR -xdev -mindepth 1 ! -type d -printf '%s\n' | awk (sum, count)
#
# What is compared with varnelo-walk's line (and with the totals the tree builder counted):
#   varnelo1  the same line.
#   find      bytes and files: its sum and its line count.
#   du        bytes: its figure minus the sizes of the directories themselves (the start
#             included), which find -type d -printf '%s' gives; files and directories together,
#             du --inodes -s -l -x counting files + directories + the start.
#   gdu       bytes: its figure minus 4096 for each directory (the start included): its summary
#             takes every directory as 4096 bytes, whatever the directory's own size.
#   ncdu, gdu bytes, files and directories: from their exports of the same tree (-o FILE),
#             summing "asize" over files and counting directories below the start.
#
# Targets: warm, on wide-tree and one-dir, varnelo at most 0.55 x du and 0.6 x ncdu; on chain at
# most 1.05 x varnelo1; peak memory at most 64 MiB on every tree; cold, on wide-tree, at most
# 0.65 x du; the report with all panes at most 1.25 x the CPU time of the pie alone. The script
# exits 1 when a total disagrees, 3 when a target is missed.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
bench_dir=${BENCH_DIR:-/tmp/varnelo-bench}
cold=0
if [ "${1:-}" = "--cold" ]; then
  cold=1
  shift
fi
runs=${RUNS:-$([ $cold -eq 1 ] && echo 5 || echo 7)}
trees=("$@")
if [ ${#trees[@]} -eq 0 ]; then
  [ $cold -eq 1 ] && trees=(wide-tree) || trees=(wide-tree one-dir chain million report)
fi

bash "$top/scripts/setup.sh" --bench

if [ $cold -eq 1 ] && ! { [ "$(id -u)" -eq 0 ] && sync && echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
  echo "cold cache: this machine does not let the page cache be dropped (needs root and a" >&2
  echo "writable /proc/sys/vm/drop_caches); run --cold where it does." >&2
  exit 2
fi

build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target varnelo-walk varnelo-report-bench -j 2 >/dev/null
walk="$build/varnelo-walk"

tree_names=()
for tree in "${trees[@]}"; do [ "$tree" = report ] && tree_names+=(wide-tree) || tree_names+=("$tree"); done
python3 "$top/bench/make-trees.py" "$bench_dir" "${tree_names[@]}"

work=$(mktemp -d /tmp/varnelo-bench-run.XXXXXX)
trap 'rm -rf "$work"' EXIT

tools=(varnelo varnelo1 du ncdu gdu find)

# run TOOL DIR OUT: runs one tool once; prints its wall time in microseconds, leaves its output
# in OUT and its peak memory (KiB) and user and system CPU seconds in OUT.mem.
run() {
  local tool=$1 dir=$2 out=$3 cmd
  case $tool in
    varnelo) cmd=("$walk" "$dir") ;;
    varnelo1) cmd=("$walk" --threads 1 "$dir") ;;
    du) cmd=(du -sb -l -x "$dir") ;;
    ncdu) cmd=(ncdu -x -0 -o /dev/null "$dir") ;;
    gdu) cmd=(gdu -n -p -s -a -x --no-prefix "$dir") ;;
    find)
      cmd=(bash -c 'find "$1" -xdev -mindepth 1 ! -type d -printf "%s\n" |
                      awk "{ s += \$1; n++ } END { printf \"%.0f %d\\n\", s, n }"' find "$dir")
      ;;
  esac
  if [ $cold -eq 1 ]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  fi
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M %U %S" -o "$out.mem" "${cmd[@]}" >"$out" 2>"$out.err"
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
sum_sizes() { awk '{ s += $1 } END { printf "%.0f\n", s }'; }
at_most() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { exit !(a <= f * b) }' && echo met || echo MISSED; }

# Totals of an ncdu-format export (ncdu -o, gdu -o): bytes, files, directories below the start.
export_totals() {
  python3 - "$1" <<'EOF'
import json, sys
def walk(node, totals):
    # A directory is a list headed by its own entry; a file is an object.
    for item in node[1:]:
        if isinstance(item, list):
            totals[2] += 1
            walk(item, totals)
        elif not item.get("excluded"):
            totals[0] += item.get("asize", 0)
            totals[1] += 1
totals = [0, 0, 0]
walk(json.load(open(sys.argv[1]))[3], totals)
print(*totals)
EOF
}

# check_totals DIR: compares every tool's warm-up output with varnelo-walk's; fills check[].
check_totals() {
  local dir=$1 built ours_bytes ours_files ours_dirs
  built=$(sed -n 2p "$dir.totals")
  read -r ours_bytes ours_files ours_dirs <"$work/varnelo.check"
  local ours="$ours_bytes $ours_files $ours_dirs"
  check[varnelo]=ok
  [ "$ours" = "$built" ] || check[varnelo]="DIFFERS: built $built, walked $ours"
  check[varnelo1]=ok
  cmp -s "$work/varnelo1.check" "$work/varnelo.check" ||
    check[varnelo1]="DIFFERS: $(cat "$work/varnelo1.check")"

  local dir_sizes du_bytes du_inodes gdu_bytes
  dir_sizes=$(find "$dir" -xdev -type d -printf '%s\n' | sum_sizes)
  du_bytes=$(cut -f1 "$work/du.check")
  du_inodes=$(du --inodes -s -l -x "$dir" | cut -f1)
  check[du]=ok
  if [ $((du_bytes - dir_sizes)) -ne "$ours_bytes" ] ||
    [ "$du_inodes" -ne $((ours_files + ours_dirs + 1)) ]; then
    check[du]="DIFFERS: bytes $((du_bytes - dir_sizes)) without directories, $du_inodes inodes"
  fi

  ncdu -x -0 -o "$work/ncdu.json" "$dir" 2>/dev/null
  local ncdu_totals gdu_totals
  ncdu_totals=$(export_totals "$work/ncdu.json")
  check[ncdu]=ok
  [ "$ncdu_totals" = "$ours" ] || check[ncdu]="DIFFERS: $ncdu_totals"

  gdu -n -p -a -x --no-prefix -o "$work/gdu.json" "$dir" >/dev/null 2>&1
  gdu_totals=$(export_totals "$work/gdu.json")
  gdu_bytes=$(awk '{ print $1; exit }' "$work/gdu.check")
  # gdu's summary takes every directory (the start too) as 4096 bytes, whatever its own size.
  local gdu_dir_bytes=$((4096 * (ours_dirs + 1)))
  check[gdu]=ok
  [ "$gdu_totals" = "$ours" ] && [ $((gdu_bytes - gdu_dir_bytes)) -eq "$ours_bytes" ] ||
    check[gdu]="DIFFERS: export $gdu_totals, bytes $((gdu_bytes - gdu_dir_bytes)) without directories"

  check[find]=ok
  [ "$(cat "$work/find.check")" = "$ours_bytes $ours_files" ] ||
    check[find]="DIFFERS: $(cat "$work/find.check")"
}

# bench_tree TREE: times every tool on the tree, prints the table and the verdicts.
bench_tree() {
  local tree=$1 dir="$bench_dir/$1" round i tool t
  if [ ! -f "$dir.totals" ]; then
    echo "no such tree: $tree" >&2
    exit 2
  fi
  for tool in "${tools[@]}"; do run "$tool" "$dir" "$work/$tool.check" >/dev/null; done
  : >"$work/times"
  for ((round = 0; round < runs; round++)); do
    for ((i = 0; i < ${#tools[@]}; i++)); do
      tool=${tools[$(((i + round) % ${#tools[@]}))]}
      t=$(run "$tool" "$dir" "$work/$tool.out")
      echo "$tool $t $(cat "$work/$tool.out.mem")" >>"$work/times"
      if [[ $tool == varnelo* ]] && ! cmp -s "$work/$tool.out" "$work/varnelo.check"; then
        echo "$tool printed a different line in round $round" >&2
        status=1
      fi
    done
  done

  declare -A check med peak cpu
  check_totals "$dir"
  for tool in "${tools[@]}"; do
    med[$tool]=$(awk -v t="$tool" '$1 == t { print $2 }' "$work/times" | median)
    cpu[$tool]=$(awk -v t="$tool" '$1 == t { print $4 + $5 }' "$work/times" | median)
    peak[$tool]=$(awk -v t="$tool" '$1 == t && $3 > m { m = $3 } END { print m + 0 }' "$work/times")
  done
  echo
  echo "== $tree$([ $cold -eq 1 ] && echo ", cold cache"): $(cat "$work/varnelo.check")" \
    "(bytes files directories)"
  printf '%-9s %10s %10s %9s %9s  %s\n' tool "median s" "ours/tool" "cpu s" "peak MiB" totals
  for tool in "${tools[@]}"; do
    local ratio
    ratio=$(awk -v a="${med[varnelo]}" -v b="${med[$tool]}" 'BEGIN { printf "%.2f", a / b }')
    [ "$tool" = varnelo ] && ratio=-
    printf '%-9s %10.3f %10s %9.2f %9.1f  %s\n' "$tool" \
      "$(awk -v m="${med[$tool]}" 'BEGIN { print m / 1e6 }')" "$ratio" "${cpu[$tool]}" \
      "$(awk -v k="${peak[$tool]}" 'BEGIN { print k / 1024 }')" "${check[$tool]}"
    [ "${check[$tool]}" = ok ] || status=1
  done

  local verdicts
  verdicts="peak <= 64 MiB $(at_most "${peak[varnelo]}" $((64 * 1024)) 1)"
  if [ $cold -eq 1 ]; then
    [ "$tree" = wide-tree ] && verdicts+="; ours <= 0.65 x du $(at_most "${med[varnelo]}" "${med[du]}" 0.65)"
  elif [ "$tree" = chain ]; then
    verdicts+="; ours <= 1.05 x varnelo1 $(at_most "${med[varnelo]}" "${med[varnelo1]}" 1.05)"
  elif [ "$tree" = wide-tree ] || [ "$tree" = one-dir ]; then
    verdicts+="; ours <= 0.55 x du $(at_most "${med[varnelo]}" "${med[du]}" 0.55)"
    verdicts+="; ours <= 0.6 x ncdu $(at_most "${med[varnelo]}" "${med[ncdu]}" 0.6)"
  fi
  echo "targets: $verdicts"
  if [ "$status" -eq 0 ] && [[ $verdicts == *MISSED* ]]; then status=3; fi
}

# bench_report: the size report of wide-tree through the window, pie alone and all panes.
bench_report() {
  echo
  echo "== report"
  QT_QPA_PLATFORM=offscreen "$build/bench/varnelo-report-bench" "$bench_dir/wide-tree" "$runs" |
    tee "$work/report"
  local ratio
  ratio=$(sed -n 's/^cpu ratio (all \/ pie): //p' "$work/report")
  local verdict
  verdict=$(at_most "$ratio" 1 1.25)
  echo "targets: all panes <= 1.25 x the pie's CPU time $verdict"
  if [ "$status" -eq 0 ] && [ "$verdict" = MISSED ]; then status=3; fi
}

status=0
echo "varnelo-walk benchmark: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $runs rounds" \
  "$([ $cold -eq 1 ] && echo ", page cache dropped before every run")"
echo "trees in $bench_dir; ncdu $(ncdu -v | cut -d' ' -f2), gdu $(gdu --version | sed -n 's/^Version:\s*//p')," \
  "$(du --version | head -1)"
for tree in "${trees[@]}"; do
  if [ "$tree" = report ]; then bench_report; else bench_tree "$tree"; fi
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
