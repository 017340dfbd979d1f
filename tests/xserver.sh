# Sourced by the scripts that need a private X server (the tests under ctest, tools/, bench/).
#
# need_tools TOOL... ends the script, naming the first of the tools that is not installed.
# start_x_server DIR [SCREEN] starts Xvfb on a free display, waits until it answers, exports
# DISPLAY and sets xvfb_pid; stop_x_server ends it and waits until it is gone, so that the next
# server may take the display number at once. start_openbox adds a window manager, and
# client_area finds where a window's client area lies on the screen.
#
# A display is free when no lock file, no socket file and no abstract socket names it. The
# abstract socket is the one a client tries first, and it belongs to the network namespace, which
# containers may share while each has its own /tmp: a server elsewhere may hold a display that
# looks free here. So the number is drawn at random from a range few servers use and checked, the
# server is asked for its root window before anyone relies on it, and a start that fails for any
# reason is tried again on another number.
#
# The server runs with -noreset. Without it an X server starts afresh whenever its last client
# leaves, and a client that knocks meanwhile is turned away ("could not connect to display"):
# the check above is such a client, and so is the accessibility bus's launcher, which leaves as
# soon as it has written its address on the root window (and the reset would wipe that too).

xvfb_pid=""
wm_pid=""

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
  done
}

# x_display_free N: true when nothing on this machine holds display N.
x_display_free() {
  local n=$1
  [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] &&
    ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null
}

start_x_server() {
  local dir=$1 screen=${2:-1280x800x24} attempt n
  for attempt in 1 2 3 4 5 6; do
    n=$((RANDOM % 4000 + 1000))
    x_display_free "$n" || continue
    rm -f "$dir/display"
    Xvfb ":$n" -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" \
      2>"$dir/xvfb.log" &
    xvfb_pid=$!
    # The server writes its number once it takes connections, or dies trying.
    for _ in $(seq 200); do
      [ -s "$dir/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -s "$dir/display" ] && DISPLAY=":$n" xprop -root _NET_ACTIVE_WINDOW >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    echo "Xvfb on :$n did not answer (attempt $attempt); trying another display" >&2
    stop_x_server
  done
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2 || true
  return 1
}

stop_x_server() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# start_openbox DIR: starts the openbox window manager on the server, its pid in $wm_pid and its
# messages in DIR/openbox.log; returns once it names itself on the root window, or fails.
start_openbox() {
  local dir=$1
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start:" >&2
  cat "$dir/openbox.log" >&2 || true
  return 1
}

# client_area WINDOW: sets X, Y, WIDTH, HEIGHT to the window's client area on the screen (inside
# the window manager's frame).
client_area() {
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ {print $2}' <<<"$info")
}
