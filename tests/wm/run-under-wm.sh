#!/usr/bin/env bash
# Runs a test program on Qt's xcb platform inside a private X server with the openbox window
# manager, and tears both down however it ends.
#
#   tests/wm/run-under-wm.sh PROGRAM [ARGS...]
set -euo pipefail

# shellcheck source=tests/xserver.sh
source "$(dirname "$0")/../xserver.sh"
need_tools Xvfb openbox xprop xdotool

work=$(mktemp -d /tmp/varnelo-wm-XXXXXX)
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT

start_x_server "$work" 1280x1024x24

start_openbox "$work"

export QT_QPA_PLATFORM=xcb
status=0
timeout --kill-after=5 60 "$@" || status=$?
exit "$status"
