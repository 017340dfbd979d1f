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
# shellcheck source=tools/screens.sh
source "$top/tools/screens.sh"
program="$(realpath "${1:-$top/build/varnelo}")"
out="${VARNELO_SHOTS:-/tmp/varnelo-shots}"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
need_tools Xvfb openbox xprop xwininfo xdotool import

# A tree whose subdirectories have varied sizes.
rm -rf "$out"
screens_tree "$out/home/Dane" plik <<'TREE'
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
TREE
mkdir -p "$out/home/Dane/Dokumenty/Faktury" "$out/home/Dane/Projekty/varnelo/src"
truncate -s 12M "$out/home/Dane/Dokumenty/Faktury/2023.pdf"

screens_cleanup() { rm -f "$out/display" "$out/xvfb.log" "$out/openbox.log"; }
screens_start_x "$out" 1280x1024x24 openbox
screens_open "$out/home" 100 60 "$program"
# "Dane" is the list's second row.
screens_report_with_panes 100
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/views-design.png"

# Larger, so the three panes get room: the client area is 1000 x 720.
xdotool windowsize "$window" 1000 720
sleep 1
client_area "$window"
import -window root "$out/views.png"

screens_info_over_a_bar || true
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
