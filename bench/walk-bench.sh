#!/usr/bin/env bash
# Times varnelo-walk side by side with du, ncdu and find on synthetic trees, and checks that all
# of them find the same totals.
#
#   bench/walk-bench.sh [TREE...]        TREE: wide-tree, one-dir, chain (default: all three)
#
# Environment: BENCH_DIR (default /tmp/varnelo-bench) holds the trees, which are built on the
# first run and kept; RUNS (default 7) timed rounds per tree.
#
# Per tree: one untimed round warms the cache and gives the outputs to check; then RUNS rounds,
# each running every tool once, in an order that rotates from round to round. Wall times are
# taken around each command (bash's EPOCHREALTIME); peak memory (%M, the largest resident set of
# the command and its children) and CPU time (user + system) by /usr/bin/time. Medians are
# printed; the CPU column helps to read a run on a busy machine.
#
# The commands timed:
#   varnelo  varnelo-walk DIR                                  -> bytes files directories
#   du       du -sb -l -x DIR                                  -> bytes, directories' own included
#   ncdu     ncdu -x -0 -o /dev/null DIR
#   find     find DIR -xdev -mindepth 1 ! -type d -printf '%s\n' | awk (sum, count)
#
# What is compared with varnelo-walk's line (and with the totals the tree builder counted):
#   find     bytes and files: its sum and its line count.
#   du       bytes: du's figure minus the sizes of the directories themselves (the start
#            included), which find -type d -printf '%s' gives; files and directories together:
#            du --inodes -s -l -x counts files + directories + the start.
#   ncdu     bytes, files and directories: from its export of the same tree (ncdu -o FILE),
#            summing "asize" over files and counting directories below the start.
#
# Targets on the wide tree and the one-directory tree: varnelo-walk's median at most 0.9 x du's
# and at most 0.95 x ncdu's, its peak memory under 64 MiB. The script exits 1 when a total
# disagrees, 3 when a target is missed.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
bench_dir=${BENCH_DIR:-/tmp/varnelo-bench}
runs=${RUNS:-7}
trees=("$@")
[ ${#trees[@]} -eq 0 ] && trees=(wide-tree one-dir chain)

need_packages() {
  local missing=()
  command -v ncdu >/dev/null || missing+=(ncdu)
  [ -x /usr/bin/time ] || missing+=(time)
  command -v python3 >/dev/null || missing+=(python3)
  command -v cmake >/dev/null || missing+=(cmake ninja-build g++)
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2
}

need_packages

build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target varnelo-walk -j 2 >/dev/null
walk="$build/varnelo-walk"

python3 "$top/bench/make-trees.py" "$bench_dir"

work=$(mktemp -d /tmp/varnelo-bench-run.XXXXXX)
trap 'rm -rf "$work"' EXIT

tools=(varnelo du ncdu find)

# run TOOL DIR OUT: runs one tool once; prints its wall time in microseconds, leaves its output
# in OUT and its peak memory (KiB) and user and system CPU seconds in OUT.mem.
run() {
  local tool=$1 dir=$2 out=$3 cmd
  case $tool in
    varnelo) cmd=("$walk" "$dir") ;;
    du) cmd=(du -sb -l -x "$dir") ;;
    ncdu) cmd=(ncdu -x -0 -o /dev/null "$dir") ;;
    find)
      cmd=(bash -c 'find "$1" -xdev -mindepth 1 ! -type d -printf "%s\n" |
                      awk "{ s += \$1; n++ } END { printf \"%.0f %d\\n\", s, n }"' find "$dir")
      ;;
  esac
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M %U %S" -o "$out.mem" "${cmd[@]}" >"$out" 2>"$out.err"
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
sum_sizes() { awk '{ s += $1 } END { printf "%.0f\n", s }'; }

status=0
echo "varnelo-walk benchmark: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $runs rounds"
echo "trees in $bench_dir; ncdu $(ncdu -v | cut -d' ' -f2), $(du --version | head -1)"
for tree in "${trees[@]}"; do
  dir="$bench_dir/$tree"
  if [ ! -f "$dir.totals" ]; then
    echo "no such tree: $tree" >&2
    exit 2
  fi
  built=$(sed -n 2p "$dir.totals")

  # Warm-up round, whose outputs are the ones checked.
  for tool in "${tools[@]}"; do run "$tool" "$dir" "$work/$tool.check" >/dev/null; done
  : >"$work/times"
  for ((round = 0; round < runs; round++)); do
    for ((i = 0; i < ${#tools[@]}; i++)); do
      tool=${tools[$(((i + round) % ${#tools[@]}))]}
      t=$(run "$tool" "$dir" "$work/$tool.out")
      echo "$tool $t $(cat "$work/$tool.out.mem")" >>"$work/times"
      if [ "$tool" = varnelo ] && ! cmp -s "$work/varnelo.out" "$work/varnelo.check"; then
        echo "varnelo-walk printed a different line in round $round" >&2
        status=1
      fi
    done
  done

  read -r ours_bytes ours_files ours_dirs <"$work/varnelo.check"
  check=()
  [ "$ours_bytes $ours_files $ours_dirs" = "$built" ] && check[0]=ok ||
    check[0]="DIFFERS: built $built, walked $ours_bytes $ours_files $ours_dirs"

  du_bytes=$(cut -f1 "$work/du.check")
  dir_sizes=$(find "$dir" -xdev -type d -printf '%s\n' | sum_sizes)
  du_inodes=$(du --inodes -s -l -x "$dir" | cut -f1)
  if [ $((du_bytes - dir_sizes)) -eq "$ours_bytes" ] &&
    [ "$du_inodes" -eq $((ours_files + ours_dirs + 1)) ]; then
    check[1]=ok
  else
    check[1]="DIFFERS: bytes $((du_bytes - dir_sizes)) without directories, $du_inodes inodes"
  fi

  ncdu -x -0 -o "$work/ncdu.json" "$dir" 2>/dev/null
  ncdu_totals=$(python3 - "$work/ncdu.json" <<'EOF'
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
  )
  [ "$ncdu_totals" = "$ours_bytes $ours_files $ours_dirs" ] && check[2]=ok ||
    check[2]="DIFFERS: $ncdu_totals"

  [ "$(cat "$work/find.check")" = "$ours_bytes $ours_files" ] && check[3]=ok ||
    check[3]="DIFFERS: $(cat "$work/find.check")"

  echo
  echo "== $tree: $ours_bytes bytes, $ours_files files, $ours_dirs directories (built: ${check[0]})"
  printf '%-8s %10s %10s %9s %9s  %s\n' tool "median s" "ours/tool" "cpu s" "peak MiB" totals
  declare -A med peak cpu
  for tool in "${tools[@]}"; do
    med[$tool]=$(awk -v t="$tool" '$1 == t { print $2 }' "$work/times" | median)
    cpu[$tool]=$(awk -v t="$tool" '$1 == t { print $4 + $5 }' "$work/times" | median)
    peak[$tool]=$(awk -v t="$tool" '$1 == t && $3 > m { m = $3 } END { print m + 0 }' "$work/times")
  done
  for i in "${!tools[@]}"; do
    tool=${tools[$i]}
    ratio=$(awk -v a="${med[varnelo]}" -v b="${med[$tool]}" 'BEGIN { printf "%.2f", a / b }')
    case $tool in varnelo) c=${check[0]} ;; du) c=${check[1]} ;; ncdu) c=${check[2]} ;; find) c=${check[3]} ;; esac
    [ "$tool" = varnelo ] && ratio=-
    printf '%-8s %10.3f %10s %9.2f %9.1f  %s\n' "$tool" \
      "$(awk -v m="${med[$tool]}" 'BEGIN { print m / 1e6 }')" "$ratio" "${cpu[$tool]}" \
      "$(awk -v k="${peak[$tool]}" 'BEGIN { print k / 1024 }')" "$c"
    [ "$c" = ok ] || status=1
  done

  if [ "$tree" != chain ]; then
    verdict() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo met || echo MISSED; }
    du_ok=$(verdict "${med[varnelo]}" "$(awk -v d="${med[du]}" 'BEGIN { print 0.9 * d }')")
    ncdu_ok=$(verdict "${med[varnelo]}" "$(awk -v d="${med[ncdu]}" 'BEGIN { print 0.95 * d }')")
    mem_ok=$(verdict "${peak[varnelo]}" $((64 * 1024 - 1)))
    echo "targets: ours <= 0.9 x du $du_ok; ours <= 0.95 x ncdu $ncdu_ok; peak < 64 MiB $mem_ok"
    if [ "$status" -eq 0 ] && [[ "$du_ok $ncdu_ok $mem_ok" == *MISSED* ]]; then status=3; fi
  fi
  unset med peak cpu
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
