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
#         links      1,000,000 files of two links each, in two copies of one tree (2,000,000 names)
#         report     the size report of wide-tree through the window, pie alone and all panes
#   Default: all of them; with --cold: wide-tree.
#   --cold drops the page cache (and the kernel's directory and inode caches) before every run of
#   every command; it needs root and a writable /proc/sys/vm/drop_caches, and says so otherwise.
#
# Environment: BENCH_DIR (default /tmp/varnelo-bench) holds the trees, built on the first run and
# kept (the links tree needs 1,000,000 free inodes there; see make-trees.py); RUNS (default 7,
# with --cold 5) timed rounds per tree.
#
# Per tree: one untimed round gives the outputs to check (and warms the cache); then RUNS rounds,
# each running every command once, in an order that rotates from round to round. Wall times are
# taken around each command (bash's EPOCHREALTIME); peak memory (%M, the largest resident set)
# and CPU time (user + system, all threads) by /usr/bin/time. Medians are printed; the CPU column
# helps to read a run on a busy machine.
#
# The commands timed, each rule of varnelo-walk beside the du that counts the same way:
#   varnelo        varnelo-walk DIR                  listed sizes, each file of several links once
#   varnelo1       varnelo-walk --threads 1 DIR      the same on one thread
#   varnelo-links  varnelo-walk --count-links DIR    listed sizes, each link counted
#   varnelo-disk   varnelo-walk --size-on-disk DIR   the size on disk
#   du             du -sb -x DIR                     (less the directories' own sizes)
#   du-links       du -sb -l -x DIR                  (less the directories' own sizes)
#   du-disk        du -s -B1 -x DIR                  (exactly)
#   ncdu           ncdu -x -0 -o /dev/null DIR
#   gdu            gdu -n -p -s -a -x --no-prefix DIR
#   find           find DIR -xdev -mindepth 1 ! -type d -printf '%s %n %D:%i\n' | awk
#                  (sums once and at each link, count)
# varnelo-walk takes one thread per core, and more while the disk is waited on.
#
# What is compared with varnelo-walk's lines (and with the totals the tree builder counted):
#   varnelo1       the same line as varnelo.
#   varnelo-links  the builder's bytes with each link counted, the same files and directories.
#   varnelo-disk   bytes: du-disk's figure; the same files and directories.
#   find           bytes (once and at each link) and files: its sums and its line count.
#   du, du-links   bytes: their figures minus the sizes of the directories themselves (the start
#                  included), which find -type d -printf '%s' gives; files and directories
#                  together, du --inodes -s -l -x counting files + directories + the start.
#   gdu            bytes: its figure minus 4096 for each directory (the start included): its
#                  summary takes every directory as 4096 bytes, whatever the directory's own size,
#                  and counts a file of several links once.
#   ncdu, gdu      bytes (once and at each link), files and directories: from their exports of the
#                  same tree (-o FILE), summing "asize" over files and counting directories below
#                  the start (ncdu marks every name of a file of several links, gdu the later
#                  ones).
#
# Targets: warm, on wide-tree and one-dir, varnelo at most 0.55 x du and 0.6 x ncdu; on chain at
# most 1.05 x varnelo1; on links, each rule of varnelo at most 0.5 x du-disk (which does the same
# work); peak memory at most 64 MiB on every tree (on links, for each rule); cold, on wide-tree,
# at most 0.65 x du; the report with all panes at most 1.25 x the CPU time of the pie alone. The
# script exits 1 when a total disagrees, 3 when a target is missed.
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
  [ $cold -eq 1 ] && trees=(wide-tree) || trees=(wide-tree one-dir chain million links report)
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

tools=(varnelo varnelo1 varnelo-links varnelo-disk du du-links du-disk ncdu gdu find)
# The rule of varnelo-walk that each du counts as, for the ratios.
declare -A rule_of=([du]=varnelo [du-links]=varnelo-links [du-disk]=varnelo-disk)

# run TOOL DIR OUT: runs one tool once; prints its wall time in microseconds, leaves its output
# in OUT and its peak memory (KiB) and user and system CPU seconds in OUT.mem.
run() {
  local tool=$1 dir=$2 out=$3 cmd
  case $tool in
    varnelo) cmd=("$walk" "$dir") ;;
    varnelo1) cmd=("$walk" --threads 1 "$dir") ;;
    varnelo-links) cmd=("$walk" --count-links "$dir") ;;
    varnelo-disk) cmd=("$walk" --size-on-disk "$dir") ;;
    du) cmd=(du -sb -x "$dir") ;;
    du-links) cmd=(du -sb -l -x "$dir") ;;
    du-disk) cmd=(du -s -B1 -x "$dir") ;;
    ncdu) cmd=(ncdu -x -0 -o /dev/null "$dir") ;;
    gdu) cmd=(gdu -n -p -s -a -x --no-prefix "$dir") ;;
    find)
      # Bytes with each file of several links once (by device and inode) and at each link.
      cmd=(bash -c 'find "$1" -xdev -mindepth 1 ! -type d -printf "%s %n %D:%i\n" | awk "
                      { every += \$1; n++ }
                      \$2 < 2 || !(\$3 in seen) { once += \$1; if (\$2 > 1) seen[\$3] }
                      END { printf \"%.0f %.0f %d\\n\", once, every, n }"' find "$dir")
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

# Totals of an ncdu-format export (ncdu -o, gdu -o; TOOL names which): bytes with each file of
# several links once and at each link, files, directories below the start. ncdu marks every name
# of such a file ("hlnkc", with its "ino"), gdu only the names after the first.
export_totals() {  # FILE TOOL
  python3 - "$1" "$2" <<'EOF'
import json, sys
def walk(node, totals, seen):
    # A directory is a list headed by its own entry; a file is an object.
    for item in node[1:]:
        if isinstance(item, list):
            totals[3] += 1
            walk(item, totals, seen)
        elif not item.get("excluded"):
            size = item.get("asize", 0)
            if sys.argv[2] == "gdu":
                first = not item.get("hlnkc")
            else:
                first = not item.get("hlnkc") or item["ino"] not in seen
                seen.add(item.get("ino"))
            totals[0] += size if first else 0
            totals[1] += size
            totals[2] += 1
totals = [0, 0, 0, 0]
walk(json.load(open(sys.argv[1]))[3], totals, set())
print(*totals)
EOF
}

# check_totals DIR: compares every tool's warm-up output with varnelo-walk's; fills check[].
check_totals() {
  local dir=$1 built built_links ours_bytes ours_files ours_dirs links_bytes disk_bytes
  built=$(sed -n 2p "$dir.totals")
  built_links=$(sed -n 3p "$dir.totals")  # not beside trees built before it was written
  [ -n "$built_links" ] || built_links=${built%% *}
  read -r ours_bytes ours_files ours_dirs <"$work/varnelo.check"
  read -r links_bytes _ <"$work/varnelo-links.check"
  read -r disk_bytes _ <"$work/varnelo-disk.check"
  local ours="$ours_bytes $ours_files $ours_dirs" counts="$ours_files $ours_dirs"
  check[varnelo]=ok
  [ "$ours" = "$built" ] || check[varnelo]="DIFFERS: built $built, walked $ours"
  check[varnelo1]=ok
  cmp -s "$work/varnelo1.check" "$work/varnelo.check" ||
    check[varnelo1]="DIFFERS: $(cat "$work/varnelo1.check")"
  check[varnelo-links]=ok
  [ "$(cat "$work/varnelo-links.check")" = "$built_links $counts" ] ||
    check[varnelo-links]="DIFFERS: built $built_links $counts"
  local du_disk
  du_disk=$(cut -f1 "$work/du-disk.check")
  check[varnelo-disk]=ok
  [ "$(cat "$work/varnelo-disk.check")" = "$du_disk $counts" ] ||
    check[varnelo-disk]="DIFFERS: du -s -B1 -x gives $du_disk"

  # du: its figures less the directories' own sizes (du-disk's whole), and its count of inodes.
  local dir_sizes du_inodes tool figure wanted
  dir_sizes=$(find "$dir" -xdev -type d -printf '%s\n' | sum_sizes)
  du_inodes=$(du --inodes -s -l -x "$dir" | cut -f1)
  for tool in du du-links du-disk; do
    figure=$(cut -f1 "$work/$tool.check")
    case $tool in
      du) figure=$((figure - dir_sizes)) wanted=$ours_bytes ;;
      du-links) figure=$((figure - dir_sizes)) wanted=$links_bytes ;;
      du-disk) wanted=$disk_bytes ;;
    esac
    check[$tool]=ok
    if [ "$figure" -ne "$wanted" ] || [ "$du_inodes" -ne $((ours_files + ours_dirs + 1)) ]; then
      check[$tool]="DIFFERS: bytes $figure, $du_inodes inodes"
    fi
  done

  ncdu -x -0 -o "$work/ncdu.json" "$dir" 2>/dev/null
  local ncdu_totals gdu_totals gdu_bytes
  ncdu_totals=$(export_totals "$work/ncdu.json" ncdu)
  check[ncdu]=ok
  [ "$ncdu_totals" = "$ours_bytes $links_bytes $counts" ] || check[ncdu]="DIFFERS: $ncdu_totals"

  gdu -n -p -a -x --no-prefix -o "$work/gdu.json" "$dir" >/dev/null 2>&1
  gdu_totals=$(export_totals "$work/gdu.json" gdu)
  gdu_bytes=$(awk '{ print $1; exit }' "$work/gdu.check")
  # gdu's summary takes every directory (the start too) as 4096 bytes, whatever its own size.
  local gdu_dir_bytes=$((4096 * (ours_dirs + 1)))
  check[gdu]=ok
  [ "$gdu_totals" = "$ours_bytes $links_bytes $counts" ] &&
    [ $((gdu_bytes - gdu_dir_bytes)) -eq "$ours_bytes" ] ||
    check[gdu]="DIFFERS: export $gdu_totals, bytes $((gdu_bytes - gdu_dir_bytes)) without directories"

  check[find]=ok
  [ "$(cat "$work/find.check")" = "$ours_bytes $links_bytes $ours_files" ] ||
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
      if [[ $tool == varnelo* ]] && ! cmp -s "$work/$tool.out" "$work/$tool.check"; then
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
  # ours/tool: the time of varnelo (for du-links and du-disk: of the rule that counts as they do)
  # over the tool's.
  printf '%-13s %10s %10s %9s %9s  %s\n' tool "median s" "ours/tool" "cpu s" "peak MiB" totals
  for tool in "${tools[@]}"; do
    local ratio ours_rule=${rule_of[$tool]:-varnelo}
    ratio=$(awk -v a="${med[$ours_rule]}" -v b="${med[$tool]}" 'BEGIN { printf "%.2f", a / b }')
    [[ $tool == varnelo* ]] && ratio=-
    printf '%-13s %10.3f %10s %9.2f %9.1f  %s\n' "$tool" \
      "$(awk -v m="${med[$tool]}" 'BEGIN { print m / 1e6 }')" "$ratio" "${cpu[$tool]}" \
      "$(awk -v k="${peak[$tool]}" 'BEGIN { print k / 1024 }')" "${check[$tool]}"
    [ "${check[$tool]}" = ok ] || status=1
  done

  local verdicts rule
  verdicts="peak <= 64 MiB $(at_most "${peak[varnelo]}" $((64 * 1024)) 1)"
  if [ "$tree" = links ]; then
    verdicts=
    for rule in varnelo varnelo-links varnelo-disk; do
      verdicts+="$rule peak <= 64 MiB $(at_most "${peak[$rule]}" $((64 * 1024)) 1),"
      verdicts+=" <= 0.5 x du-disk $(at_most "${med[$rule]}" "${med[du-disk]}" 0.5); "
    done
    verdicts=${verdicts%; }
  fi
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
