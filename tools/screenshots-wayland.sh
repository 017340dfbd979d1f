#!/usr/bin/env bash
# Screenshots of the program on a Wayland compositor, for a person to look at: weston, nested in a
# private X server, showing the main window after a report with the bar chart, the bar info window
# beside the cursor over a bar (and again over another bar), and the About window over the main
# window. They are the screens that the Wayland test captures and checks
# (tests/wayland/app_wayland_test.cpp: the program's own windows, started in a small tree), so
# each picture comes with its checks passed or failed.
#
#   tools/screenshots-wayland.sh OUT_DIR [path/to/wayland_app]
#
# Without a test program, builds build/tests/wayland_app first. Writes wayland-report.png,
# wayland-info.png, wayland-info-moved.png and wayland-about.png into OUT_DIR.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [path/to/wayland_app]" >&2; exit 2; }
out="$(mkdir -p "$1" && cd "$1" && pwd)"
program="${2:-}"
if [ -z "$program" ]; then
  bash "$top/scripts/setup.sh"
  export CCACHE_BASEDIR="$top"
  [ -f "$top/build/CMakeCache.txt" ] ||
    cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
  cmake --build "$top/build" --target wayland_app >&2
  program="$top/build/tests/wayland_app"
fi
program="$(realpath "$program")"

status=0
VARNELO_SHOTS="$out" "$top/tests/wayland/run-under-weston.sh" "$program" || status=$?
ls -1 "$out"/wayland-*.png
exit "$status"
