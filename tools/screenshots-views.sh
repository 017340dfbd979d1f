#!/usr/bin/env bash
# Screenshots of the views under a real X server with the openbox window manager, for a person to
# look at: all three panes after a report of a tree with a dozen subdirectories, the bar info window
# under a real mouse over a bar, and the About window, also after a click on the main window.
# Needs xvfb, openbox, xdotool and imagemagick.
#
#   tools/screenshots-views.sh [path/to/varnelo]     (default: build/varnelo)
#
# The pictures go to $VARNELO_SHOTS (default /tmp/varnelo-shots/; it is emptied first):
# views-design.png (the window at its design size), views.png, info.png, about.png,
# about-after-click.png. The tree measured lies there too, so two runs into the same folder show
# the same paths.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$top/build/varnelo}")"
out="${VARNELO_SHOTS:-/tmp/varnelo-shots}"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
for tool in Xvfb openbox xprop xwininfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# A tree whose subdirectories have varied sizes; sparse files give the sizes without the space.
rm -rf "$out"
mkdir -p "$out/home/Dane"
while IFS='|' read -r name size; do
  mkdir -p "$out/home/Dane/$name"
  [ "$size" = 0 ] || truncate -s "$size" "$out/home/Dane/$name/plik"
done <<'EOF'
Archiwum|3G
Dokumenty|420M
Filmy|2200M
Gry|1500M
Kopie zapasowe|900M
Książki|35M
Muzyka|760M
Notatki|120K
Pobrane|610M
Projekty|1100M
Szablony|0
Zdjęcia|1800M
EOF
mkdir -p "$out/home/Dane/Dokumenty/Faktury" "$out/home/Dane/Projekty/varnelo/src"
truncate -s 12M "$out/home/Dane/Dokumenty/Faktury/2023.pdf"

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


(cd "$out/home" && exec "$program") &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Varnelo v[0-9.]*$' | head -1)
xdotool windowmove "$window" 100 60
sleep 1
client_area "$window"

# "Dane" is the second row of the directory list (16, 120 in the window; rows 18 high); with
# "Auto" on a click measures it.
xdotool mousemove $((X + 60)) $((Y + 120 + 18 + 9)) click 1
sleep 1

# The view menu over the pane area (225, 111 in the window): "Lista podkatalogów" is its fourth
# entry, "Wykres podkatalogów" its fifth (the heading, the separator, then the three switches).
pane_x=$((X + 225 + 300))
pane_y=$((Y + 111 + 100))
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
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/views-design.png"

# Larger, so the three panes get room: the client area is 1000 x 720.
xdotool windowsize "$window" 1000 720
sleep 1
client_area "$window"
import -window root "$out/views.png"

# The bar chart is the lowest third of the pane area; go down its left part until the info window
# shows over a bar.
pane_h=$((HEIGHT - 111))
chart_top=$((Y + 111 + pane_h - pane_h / 3 + 1))
shown=
for dy in $(seq 6 3 $((pane_h / 3 - 20))); do
  xdotool mousemove $((X + 225 + 60)) $((chart_top + dy))
  sleep 0.2
  if xdotool search --onlyvisible --name '^info$' >/dev/null 2>&1; then
    # One more small move over the same bar, as a hand would make.
    xdotool mousemove_relative 25 0
    sleep 0.5
    shown=yes
    break
  fi
done
[ -n "$shown" ] || echo "the info window did not show" >&2
import -window root "$out/info.png"

# "o programie" at 16, height - 21 in the window.
xdotool mousemove $((X + 30)) $((Y + HEIGHT - 14)) click 1
xdotool search --sync --onlyvisible --name '^o programie$' >/dev/null
sleep 1
import -window root "$out/about.png"
# A click on the main window beside it (its directory list): the modal About window stays over it.
xdotool mousemove $((X + 60)) $((Y + 130)) click 1
sleep 1
import -window root "$out/about-after-click.png"
about=$(xdotool search --onlyvisible --name '^o programie$' | head -1)
client_area "$about"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1  # a click on it closes it
sleep 0.5

echo "screenshots in $out: views-design.png views.png info.png about.png about-after-click.png"
