# What the screenshot tools share, sourced by them (after they set `top`): the program, a tree of
# sized subdirectories, a private X server torn down however the tool ends, the main window started
# and found, and the report of the list's second row with all three panes. The X server's helpers
# come with it (tests/xserver.sh), need_tools among them.

# shellcheck source=tests/xserver.sh
source "$top/tests/xserver.sh"

# screens_program: the program to start, VARNELO_BIN if set, else the README's build of it (built
# first, alone, so that nothing timed later includes the build).
screens_program() {
  if [ -n "${VARNELO_BIN:-}" ]; then
    realpath "$VARNELO_BIN"
  else
    echo "$top/$(bash "$top/scripts/build.sh")/varnelo"
  fi
}

# screens_tree DIR FILE: below DIR, one subdirectory for each "name|size" line of stdin, holding a
# sparse FILE of that size (none for 0): the sizes without the space.
screens_tree() {
  local dir=$1 file=$2 name size
  mkdir -p "$dir"
  while IFS='|' read -r name size; do
    mkdir -p "$dir/$name"
    [ "$size" = 0 ] || truncate -s "$size" "$dir/$name/$file"
  done
}

# screens_start_x WORK SCREEN [openbox]: a private X server (and the window manager) whose files go
# to WORK; on exit the program started (its pid in $app), the window manager and the server end,
# then screens_cleanup runs if the tool defines it.
app=""
screens_start_x() {
  trap screens_stop EXIT
  start_x_server "$1" "$2"
  [ "${3:-}" != openbox ] || start_openbox "$1"
}
screens_stop() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_x_server
  ! declare -F screens_cleanup >/dev/null || screens_cleanup
}

# screens_open DIR X Y PROGRAM [ENV...]: starts PROGRAM in DIR (under `env ENV...`), finds its main
# window ($window), moves it to X, Y and sets X, Y, WIDTH and HEIGHT to its client area.
screens_open() {
  local dir=$1 x=$2 y=$3
  shift 3
  (cd "$dir" && exec env "${@:2}" "$1") &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnelo v[0-9.]*$' | head -1)
  xdotool windowmove "$window" "$x" "$y"
  sleep 1
  client_area "$window"
}

# screens_report_with_panes MENU_DY: a click on the directory list's second row (16, 120 in the
# window; rows 18 high), which "Auto" measures, then the grid and the bars switched on from the view
# menu of the pane area (225, 111 in the window; opened MENU_DY below its top): the heading, the
# separator, then the three switches, the grid the fourth entry and the bars the fifth. Leaves the
# pointer out of the way; sets pane_x and pane_y to where the menu opened.
screens_report_with_panes() {
  xdotool mousemove $((X + 60)) $((Y + 120 + 18 + 9)) click 1
  sleep 1
  pane_x=$((X + 225 + 300))
  pane_y=$((Y + 111 + $1))
  xdotool mousemove "$pane_x" "$pane_y" click 3
  sleep 0.5
  xdotool key Down Down Down Return
  sleep 1
  xdotool mousemove "$pane_x" "$pane_y" click 3
  sleep 0.5
  xdotool key Down Down Down Down Return
  sleep 1.5
  xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))
  sleep 0.5
}

# screens_info_over_a_bar: the pointer down the left part of the bar chart (the lowest third of the
# pane area) until the bar info window shows over a bar, then one more small move over the same
# bar, as a hand would make. Fails if it never showed.
screens_info_over_a_bar() {
  local pane_h=$((HEIGHT - 111)) chart_top dy
  chart_top=$((Y + 111 + pane_h - pane_h / 3 + 1))
  for dy in $(seq 6 3 $((pane_h / 3 - 20))); do
    xdotool mousemove $((X + 225 + 60)) $((chart_top + dy))
    sleep 0.2
    if xdotool search --onlyvisible --name '^info$' >/dev/null 2>&1; then
      xdotool mousemove_relative 25 0
      sleep 0.5
      return 0
    fi
  done
  echo "the info window did not show" >&2
  return 1
}
