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
# shellcheck source=tools/screens.sh
source "$top/tools/screens.sh"
program="$(realpath "${1:-$top/build/varnelo}")"
out="${VARNELO_SHOTS:-/tmp/varnelo-english}"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
need_tools Xvfb openbox xprop xwininfo xdotool import

# A tree with subdirectories of varied sizes, two of them named like texts of the window: names
# from the disk stay as they are in every language.
rm -rf "$out"
screens_tree "$out/home/Data" file <<'TREE'
Archive|3G
Documents|420M
Films|2200M
Music|760M
Rozmiar|90M
Templates|0
Wykres|1100M
TREE

screens_cleanup() { rm -f "$out/display" "$out/xvfb.log" "$out/openbox.log"; }
screens_start_x "$out" 1280x1024x24 openbox

# The window and what lies around it (menus, hints), as the screen shows them.
shoot() {
  import -window root -crop "$((WIDTH + 200))x$((HEIGHT + 120))+$((X - 10))+$((Y - 30))" +repage \
    "$out/$1"
}

screens_open "$out/home" 40 40 "$program" -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_NUMERIC \
  LANG=en_US.UTF-8
# "Data" is the list's second row.
screens_report_with_panes 60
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

screens_info_over_a_bar || true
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
