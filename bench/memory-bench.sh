#!/usr/bin/env bash
# The window's memory around a huge directory: the main window (offscreen) enters a directory of
# 1,000,000 entries (500,000 subdirectories and 500,000 files) and leaves it again, ROUNDS times
# (default 5), and varnelo-memory-bench prints, for each round, how long the list took to show,
# the largest resident memory while in it and the resident memory after leaving it. With
# OLD_REVISION, the same program is built against that revision too and runs first, so the two
# are seen side by side.
#
#   bench/memory-bench.sh [OLD_REVISION]
#
# Environment: BENCH_DIR (default /tmp/varnelo-bench) holds the tree, built on the first run and
# kept (about a minute); ROUNDS as above; JOBS the builds' parallel jobs (default: one per core).
# Where BENCH_DIR's file system is short of inodes, the tree is built in an ext4 image there
# (loop-mounted in mounts of the script's own, so root).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
old_rev=${1:-}
bench_dir=${BENCH_DIR:-/tmp/varnelo-bench}
rounds=${ROUNDS:-5}
entries=1000000
mkdir -p "$bench_dir"

# The image is mounted where only this script sees it.
if [ -z "${VARNELO_MEMORY_BENCH_OWN_MOUNTS:-}" ]; then
  free_inodes=$(df --output=iavail "$bench_dir" | tail -1 | tr -d ' ')
  if [ -f "$bench_dir/huge.img" ] || [ "$free_inodes" -lt $((entries + 200000)) ]; then
    VARNELO_MEMORY_BENCH_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
  fi
fi
tree="$bench_dir/huge"
if [ -n "${VARNELO_MEMORY_BENCH_OWN_MOUNTS:-}" ]; then
  if [ ! -f "$bench_dir/huge.img" ]; then
    echo "too few inodes in $bench_dir: building the tree in an ext4 image" >&2
    truncate -s 3G "$bench_dir/huge.img"
    mkfs.ext4 -q -N $((entries + 100000)) "$bench_dir/huge.img"
  fi
  mkdir -p "$tree"
  mount -o loop "$bench_dir/huge.img" "$tree"
fi

# The tree: $tree/dir with the entries, names of several lengths (some longer than a short
# string holds), and $tree/dir.done once it is complete.
python3 - "$tree" <<'EOF'
import os, shutil, sys
tree = sys.argv[1]
top = os.path.join(tree, "dir")
done = top + ".done"
if not os.path.exists(done):
    if os.path.lexists(top):
        shutil.rmtree(top)
    print("building %s ..." % top, file=sys.stderr, flush=True)
    os.makedirs(top)
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    prefixes = ["", "Dokumenty ", "src-", "katalog-projektu-"]
    for i in range(500000):
        os.mkdir("%s%06d" % (prefixes[i % len(prefixes)], i), dir_fd=fd)
    for i in range(500000):
        os.close(os.open("plik-%06d.txt" % i, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644,
                         dir_fd=fd))
    os.close(fd)
    open(done, "w").close()
EOF

build() {  # SOURCE BUILD_DIR
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" --target varnelo-memory-bench -j "${JOBS:-$(nproc)}" >/dev/null
}
export QT_QPA_PLATFORM=offscreen
if [ -n "$old_rev" ]; then
  # The older revision as it was, with this tree's bench programs.
  old_tree="$top/build-bench-old-memory/source"
  rm -rf "$old_tree"
  mkdir -p "$old_tree"
  git -C "$top" archive "$old_rev" | tar -x -C "$old_tree"
  cp "$top/bench/CMakeLists.txt" "$top/bench/Timing.h" "$top/bench/WindowBench.h" \
    "$top/bench/"*.cpp "$old_tree/bench/"
  cp "$top/tests/support/ThreadsStarted.h" "$top/tests/support/ThreadsStarted.cpp" \
    "$old_tree/tests/support/"
  echo "building $old_rev ..." >&2
  build "$old_tree" "$top/build-bench-old-memory/build"
  echo "== $old_rev"
  "$top/build-bench-old-memory/build/bench/varnelo-memory-bench" "$tree/dir" "$rounds"
fi
echo "building this tree ..." >&2
build "$top" "$top/build-bench"
echo "== $(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet || echo +changes)"
"$top/build-bench/bench/varnelo-memory-bench" "$tree/dir" "$rounds"
