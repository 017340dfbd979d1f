#!/usr/bin/env bash
# The window with a share that answers, but slowly: the tests' own FUSE file system in its
# directories mode (30 empty directories, typed sshfs), answering every request 200 ms after it
# came, in mounts of the script's own; beside it a local directory of as many subdirectories.
# Prints, with varnelo-paint-bench, offscreen: the threads that ten repaints of each list start
# and how long End, Home and Down take to show there; and, with the program itself on a private X
# server under openbox started in the share, how long after Alt+F4 the window goes when it is
# pressed while the list repaints after End. Not a test: it prints figures, to compare revisions
# (build an older one with this tree's bench/ and run the script with its build folder).
#
#   bench/slow-share.sh BUILD_DIR [TEST_FUSE]
# BUILD_DIR holds varnelo and bench/varnelo-paint-bench; TEST_FUSE is the tests' file system
# (default BUILD_DIR/tests/varnelo-test-fuse). DELAY_MS (default 200) sets the share's delay.
set -euo pipefail
if [ -z "${VARNELO_SLOW_OWN_MOUNTS:-}" ]; then
  VARNELO_SLOW_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:?usage: bench/slow-share.sh BUILD_DIR [TEST_FUSE]}")"
fuse="$(realpath "${2:-$build/tests/varnelo-test-fuse}")"
delay=${DELAY_MS:-200}
# shellcheck source=tests/checks.sh
source "$top/tests/checks.sh"
need_tools Xvfb openbox xdotool xwininfo

begin_run slow
mkdir -p "$work/share"
for i in $(seq -w 0 29); do mkdir -p "$work/local/dir-$i"; done
mount_test_share "$fuse" "$work/share" directories --delay-ms "$delay" ||
  { echo "the share could not be mounted" >&2; exit 1; }

for dir in "$work/local" "$work/share"; do
  QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$build/bench/varnelo-paint-bench" "$dir" 10 2>/dev/null |
    sed "s|$work/||"
done

start_x_server "$work" 1024x768x24
start_openbox "$work"
start_window "$work" "$work/share" "$build/varnelo"
sleep 3  # the share's listing comes in about a second
# ".." is selected at the start: a click on it only gives the list the focus.
xdotool mousemove --window "$window" 40 129 click 1
sleep 1
xdotool key End
sleep 0.1
closed=$(date +%s%N)
xdotool key alt+F4
for _ in $(seq 1000); do
  xwininfo -id "$window" >/dev/null 2>&1 || break
  sleep 0.005
done
echo "Alt+F4 during the repaint after End: the window went $((($(date +%s%N) - closed) / 1000000)) ms after it"
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
