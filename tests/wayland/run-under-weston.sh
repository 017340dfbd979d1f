#!/usr/bin/env bash
# Runs a test program on Qt's wayland platform under the weston compositor, nested in a private X
# server so that xdotool drives a real seat and `import` captures what the compositor shows, and
# tears both down however it ends.
#
#   tests/wayland/run-under-weston.sh PROGRAM [ARGS...]
#
# The compositor's output lies on the X server's screen at (0, 0), above a strip of 32 rows: a
# point of the output is the same point of the screen. The program gets a private
# XDG_RUNTIME_DIR and WAYLAND_DISPLAY; DISPLAY stays set for the tools it runs.
set -euo pipefail

# shellcheck source=tests/xserver.sh
source "$(dirname "$0")/../xserver.sh"
need_tools Xvfb weston xdotool xwininfo import

work=$(mktemp -d /tmp/varnelo-weston-XXXXXX)
weston_pid=""
cleanup() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT

width=1024
height=768
# The X screen reaches 32 rows below the compositor's output: room for the pointer to leave it.
start_x_server "$work" "${width}x$((height + 32))x24"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket="wayland-varnelo"
# No configuration of the machine's or the user's: the desktop shell as it comes, never idle, but
# without its animations (the fade at start-up and the zoom of new windows), which would tint what
# is captured while they run.
cat >"$work/weston.ini" <<'INI'
[shell]
startup-animation=none
animation=none
close-animation=none
focus-animation=none
INI
weston --backend=x11-backend.so --socket="$socket" --use-pixman --idle-time=0 \
  --config="$work/weston.ini" \
  --width="$width" --height="$height" --log="$work/weston.log" &
weston_pid=$!
# Ready once it listens and its output window is on the X server.
for _ in $(seq 200); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && xwininfo -root -tree 2>/dev/null | grep -q 'Weston' && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.05
done
if ! [ -S "$XDG_RUNTIME_DIR/$socket" ] || ! kill -0 "$weston_pid" 2>/dev/null; then
  echo "weston did not start:" >&2
  cat "$work/weston.log" >&2 || true
  exit 1
fi

# The nested compositor moves its pointer by the X pointer's motion, from where it last saw the X
# pointer enter its window. Xvfb starts the pointer in the middle of its screen, where the output
# window is then mapped without an entry the compositor sees: its pointer would trail the X
# pointer by that much for good. Leaving the window and coming back puts the two together.
xdotool mousemove $((width / 2)) $((height + 16))
xdotool mousemove $((width / 2)) $((height / 2))

export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
status=0
timeout --kill-after=5 90 "$@" || status=$?
[ "$status" -eq 0 ] || tail -n 20 "$work/weston.log" >&2 || true
exit "$status"
