#!/usr/bin/env bash
# Screenshots of the windows in English (LANG=en_US.UTF-8) under a real X server with openbox, for
# a person to check that every text is English and that the captions fit their places: the main
# window at its design size after a report with all three panes, the view menu and the directory
# list's menu open, the Auto switch's hint, the bar info window over a bar and the About window.
# Needs xvfb, openbox, xdotool and imagemagick.
#
#   tools/screenshots-english.sh [path/to/varnelo]     (default: build/varnelo)
#
# The pictures go to $VARNELO_SHOTS (default /tmp/varnelo-english/; it is emptied first):
# window.png, view-menu.png, list-menu.png, hint.png, info.png, about.png.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$top/build/varnelo}")"
out="${VARNELO_SHOTS:-/tmp/varnelo-english}"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
for tool in Xvfb openbox xprop xwininfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# A tree with subdirectories of varied sizes (sparse files), two of them named like texts of the
# window: names from the disk stay as they are in every language.
rm -rf "$out"
mkdir -p "$out/home/Data"
while IFS='|' read -r name size; do
  mkdir -p "$out/home/Data/$name"
  [ "$size" = 0 ] || truncate -s "$size" "$out/home/Data/$name/file"
done <<'EOF'
Archive|3G
Documents|420M
Films|2200M
Music|760M
Rozmiar|90M
Templates|0
Wykres|1100M
EOF

# shellcheck source=tests/xserver.sh
source "$top/tests/xserver.sh"
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  stop_x_server
  rm -f "$out/display" "$out/xvfb.log" "$out/openbox.log"
}
trap cleanup EXIT
start_x_server "$out" 1280x1024x24
start_openbox "$out"

# The window and what lies around it (menus, hints), as the screen shows them.
shoot() {
  import -window root -crop "$((WIDTH + 200))x$((HEIGHT + 120))+$((X - 10))+$((Y - 30))" +repage \
    "$out/$1"
}

(cd "$out/home" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_NUMERIC \
  LANG=en_US.UTF-8 "$program") &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Varnelo v[0-9.]*$' | head -1)
xdotool windowmove "$window" 40 40
sleep 1
client_area "$window"

# "Data" is the second row of the directory list (16, 120 in the window; rows 18 high); with
# "Auto" on a click measures it. Then the grid and the bars from the view menu over the pane
# area (225, 111 in the window): the heading, the separator, then the three switches.
xdotool mousemove $((X + 60)) $((Y + 120 + 18 + 9)) click 1
sleep 1
pane_x=$((X + 225 + 300))
pane_y=$((Y + 111 + 60))
xdotool mousemove "$pane_x" "$pane_y" click 3
sleep 0.5
xdotool key Down Down Down Return
sleep 1
xdotool mousemove "$pane_x" "$pane_y" click 3
sleep 0.5
xdotool key Down Down Down Down Return
sleep 1.5
xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))  # out of the way
sleep 0.5
shoot window.png

xdotool mousemove "$pane_x" "$pane_y" click 3
sleep 0.7
shoot view-menu.png
xdotool key Escape
sleep 0.3
xdotool mousemove $((X + 60)) $((Y + 120 + 18 + 9)) click 3
sleep 0.7
shoot list-menu.png
xdotool key Escape
sleep 0.3

# The Auto switch at 160, 27; its hint shows after a rest.
xdotool mousemove $((X + 175)) $((Y + 35))
sleep 2
shoot hint.png

# The bar chart is the lowest third of the pane area: go down it until the info window shows.
pane_h=$((HEIGHT - 111))
chart_top=$((Y + 111 + pane_h - pane_h / 3 + 1))
for dy in $(seq 4 3 $((pane_h / 3 - 10))); do
  xdotool mousemove $((X + 225 + 40)) $((chart_top + dy))
  sleep 0.2
  xdotool search --onlyvisible --name '^info$' >/dev/null 2>&1 && break
done
sleep 0.5
shoot info.png
xdotool mousemove $((X + 5)) $((Y + 5))
sleep 0.3

# "About" at 16, height - 21 in the window.
xdotool mousemove $((X + 25)) $((Y + HEIGHT - 14)) click 1
xdotool search --sync --onlyvisible --name '^About$' >/dev/null
sleep 1
shoot about.png
about=$(xdotool search --onlyvisible --name '^About$' | head -1)
client_area "$about"
xdotool mousemove $((X + 20)) $((Y + 20)) click 1  # a click on it closes it
sleep 0.5

echo "screenshots in $out: window.png view-menu.png list-menu.png hint.png info.png about.png"
