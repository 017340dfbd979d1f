#!/usr/bin/env bash
# Starts Varnelo under a private X server in a small directory tree, clicks a subdirectory with
# Auto on, shows the grid and the bar chart through the view menu, and takes screenshots, once
# under English and once under Polish regional settings (decimal commas).
#
#   tools/screenshots.sh [OUT_DIR]        # PNGs go to OUT_DIR (default /tmp)
#
# VARNELO_BIN names the program to start; without it the README's run command (scripts/run.sh)
# builds and starts it.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=tools/screens.sh
source "$top/tools/screens.sh"
out="${1:-/tmp}"
mkdir -p "$out"
need_tools Xvfb xdotool xprop import
VARNELO_BIN=$(screens_program)

work=$(mktemp -d /tmp/varnelo-shots-XXXXXX)
screens_cleanup() { rm -rf "$work"; }
trap screens_stop EXIT

# The tree: a few subdirectories, one of them a quarter of the drive in sparse files (apparent
# sizes are what the program adds up), so the pie shows a real slice.
tree="$work/Projekty"
mkdir -p "$tree/Dokumenty/Faktury" "$tree/Muzyka" "$tree/Zdjęcia/2023" "$tree/Zdjęcia/2024" \
  "$tree/Zdjęcia/Wakacje" "$tree/Kopie zapasowe"
head -c 300000 /dev/zero >"$tree/Dokumenty/umowa.pdf"
head -c 120000 /dev/zero >"$tree/Dokumenty/Faktury/f1.pdf"
head -c 5000000 /dev/zero >"$tree/Muzyka/utwór.ogg"
capacity=$(df -B1 --output=size "$work" | tail -1 | tr -d ' ')
truncate -s $((capacity / 8)) "$tree/Zdjęcia/2023/album.tar"
truncate -s $((capacity / 16)) "$tree/Zdjęcia/2024/album.tar"
truncate -s $((capacity / 40)) "$tree/Zdjęcia/Wakacje/film.mkv"
truncate -s $((capacity / 30)) "$tree/Kopie zapasowe/dysk.img"

screens_start_x "$work" 1280x800x24

# A click at (x, y) of the window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.5; }

shoot() {
  local lang="$1" name="$2"
  (cd "$tree" && exec env -u LC_ALL -u LC_NUMERIC LANG="$lang" "$VARNELO_BIN") &
  app=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnelo v[0-9.]*$' | head -1)
  echo "[$name] window $wid: $(xprop -id "$wid" WM_NAME | cut -d= -f2-)"
  echo "[$name] $(xdotool getwindowgeometry "$wid" | tr '\n' ' ')"
  sleep 1
  import -window root "$out/varnelo-$name-start.png"

  # ListBox1 sits at (16, 120) with rows of 18 pixels: ".." then the sorted subdirectories
  # (Dokumenty, Kopie zapasowe, Muzyka, Zdjęcia). Auto is on: one click measures.
  click "$wid" 80 $((120 + 2 + 4 * 18 + 9))
  sleep 1
  import -window root "$out/varnelo-$name-report.png"

  # The view menu of the pane area: its items are "Widok :", a separator, "Wykres",
  # "Lista podkatalogów", "Wykres podkatalogów". Each choice runs the report again.
  click "$wid" 480 300 3
  xdotool key Down Down Down Return
  sleep 1
  click "$wid" 480 300 3
  xdotool key Down Down Down Down Return
  sleep 1
  import -window root "$out/varnelo-$name-panes.png"
  # The mouse over the first bar brings up the bar info window beside it.
  xdotool mousemove --window "$wid" 440 357
  sleep 1
  import -window root "$out/varnelo-$name-bar-info.png"

  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
}

shoot en_US.UTF-8 en
shoot pl_PL.UTF-8 pl
ls -1 "$out"/varnelo-en-*.png "$out"/varnelo-pl-*.png
