# Sourced by the install and package checks: a private X server for the program's window.
# start_x_server DIR starts Xvfb on a free display, exports DISPLAY and sets xvfb_pid.
start_x_server() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$dir/display")"
}

# wait_for_window PID: prints the id of PID's first window, waiting up to 15 s for it.
wait_for_window() {
  local pid=$1 window
  for _ in $(seq 150); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
