#!/usr/bin/env bash
# Starts Varnelo under a private X server beside the benchmark's million tree, selects the tree
# (Auto on: the selection starts its report) and takes screenshots while the report runs, with
# its running figures in the header, and once it has ended. With the page cache dropped first
# where the machine allows it, so that the report lasts long enough to be seen part-way.
#
#   tools/screenshot-long-report.sh [OUT_DIR]   # PNGs go to OUT_DIR (default /tmp)
#
# VARNELO_BIN names the program to start; without it the README's run command's build is used.
# BENCH_DIR (default /tmp/varnelo-bench) holds the tree, built by bench/make-trees.py if missing.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=tools/screens.sh
source "$top/tools/screens.sh"
out="${1:-/tmp}"
bench_dir=${BENCH_DIR:-/tmp/varnelo-bench}
mkdir -p "$out"
need_tools Xvfb xdotool import
VARNELO_BIN=$(screens_program)
python3 "$top/bench/make-trees.py" "$bench_dir" million

work=$(mktemp -d /tmp/varnelo-shots-XXXXXX)
screens_cleanup() { rm -rf "$work"; }
screens_start_x "$work" 1280x800x24

(cd "$bench_dir" && exec "$VARNELO_BIN") &
app=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnelo v[0-9.]*$' | head -1)
sleep 1
sync
if ! echo 3 2>/dev/null >/proc/sys/vm/drop_caches; then
  echo "the page cache stays: the report may end before the first screenshot" >&2
fi
# A click on the tree's entry (the list's second row, below ".." and above "subdirs") selects it,
# and Auto measures it.
xdotool mousemove --window "$wid" 60 146 click 1
for at in 0.8 1.6; do
  sleep 0.8
  import -window root "$out/report-part-way-$at.png"
  echo "$out/report-part-way-$at.png"
done
# Done once the hourglass is gone: the program takes input again, which xdotool cannot see, so
# give the report its time.
sleep 15
import -window root "$out/report-done.png"
echo "$out/report-done.png"
