#!/usr/bin/env bash
# Screenshots of what a directory really takes, under a private X server with openbox, for a
# person to look at. The tree "Dane" holds five backup snapshots made with `cp -al` of one
# directory (each file one inode under five names), a sparse disk image of 100 GB with 10 MB
# written, a copy of /usr/share/doc (many small files, each taking whole blocks) and a private
# folder with a safe inside. The pictures, all three panes shown:
#   listed.png        every size the listed size (the default)
#   on-disk.png       after "Rozmiar na dysku" in the view menu: the space taken on disk
#   sorted.png        the same, the grid sorted by size (a click on "Rozmiar"), the bars following
#   lower-bound-figures.png  the safe locked and the program without root's read override:
#                     every figure that misses it is a lower bound
#   lower-bound.png   the same with the size's hint (the mouse over it), which says why
# Needs xvfb, openbox, xdotool, imagemagick and about 400 MB free where the tree goes.
#
#   tools/screenshots-disk.sh [path/to/varnelo]     (default: build/varnelo)
#
# The pictures and the tree go to $VARNELO_SHOTS (default /tmp/varnelo-disk-shots/; emptied
# first); $VARNELO_SNAPSHOT_MB sets the size of one snapshot (default 200).
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=tools/screens.sh
source "$top/tools/screens.sh"
program="$(realpath "${1:-$top/build/varnelo}")"
out="${VARNELO_SHOTS:-/tmp/varnelo-disk-shots}"
snapshot_mb="${VARNELO_SNAPSHOT_MB:-200}"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
need_tools Xvfb openbox xprop xwininfo xdotool import

rm -rf "$out"
dane="$out/home/Dane"
mkdir -p "$dane"

# Five snapshots of one folder, as rsync --link-dest or cp -al leave them: each keeps its own
# small log, everything else is the first snapshot's files under new names.
first="$dane/Kopie zapasowe/2024-01-01"
mkdir -p "$first/zdjęcia" "$first/dokumenty"
for i in $(seq 1 $((snapshot_mb / 5))); do
  head -c $((4 * 1024 * 1024)) /dev/urandom >"$first/zdjęcia/img_$i.jpg"
  head -c $((1024 * 1024)) /dev/urandom >"$first/dokumenty/doc_$i.odt"
done
for day in 02 03 04 05; do
  cp -al "$first" "$dane/Kopie zapasowe/2024-01-$day"
  head -c 20000 /dev/urandom >"$dane/Kopie zapasowe/2024-01-$day/kopia.log"
done

# A disk image of 100 GB of which 10 MB are written, in ten places.
mkdir -p "$dane/Maszyny wirtualne"
image="$dane/Maszyny wirtualne/debian.img"
truncate -s 100G "$image"
for i in $(seq 0 9); do
  dd if=/dev/urandom of="$image" bs=1M count=1 seek=$((i * 10240)) conv=notrunc status=none
done

cp -r /usr/share/doc "$dane/Dokumentacja"
mkdir -p "$dane/Prywatne/sejf"
head -c 3000000 /dev/urandom >"$dane/Prywatne/notatki.txt"
head -c 7000000 /dev/urandom >"$dane/Prywatne/sejf/hasła.kdbx"

# What du gives for each, alone, to hold beside the screenshots (once the written blocks are
# allocated: the file system may give the image one more block for its extents meanwhile).
sync
echo "on disk (du -s -B1 -x) and listed (du -sb -x), each directory alone, links once:"
for dir in "$dane" "$dane"/*; do
  printf '%14s %16s  %s\n' "$(du -s -B1 -x "$dir" | cut -f1)" "$(du -sb -x "$dir" | cut -f1)" \
    "${dir#"$out/"}"
done

screens_cleanup() {
  chmod 755 "$dane/Prywatne/sejf" 2>/dev/null || true
  rm -f "$out/display" "$out/xvfb.log" "$out/openbox.log" "$out/varnelo-without-read-override"
}
screens_start_x "$out" 1280x1024x24 openbox

# view_menu DOWNS: the view menu of the pane area, opened over the pie, the item DOWNS steps
# down chosen ("Widok :" 1, "Wykres" 2, "Lista podkatalogów" 3, "Wykres podkatalogów" 4,
# "Rozmiar na dysku" 5: the separators are stepped over).
view_menu() {
  xdotool mousemove $((X + 225 + 300)) $((Y + 111 + 60)) click 3
  sleep 0.5
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 3
}

# open_window PROGRAM: PROGRAM started in "home", at 1000 x 720, with "Dane" (the list's second
# row) measured and all three panes on.
open_window() {
  screens_open "$out/home" 100 60 "$1"
  xdotool windowsize "$window" 1000 720
  sleep 1
  client_area "$window"
  xdotool mousemove $((X + 60)) $((Y + 120 + 18 + 9)) click 1
  sleep 3
  view_menu 3
  view_menu 4
  xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))
  sleep 0.5
}
close_window() {
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
}

open_window "$program"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/listed.png"
view_menu 5
xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))
sleep 0.5
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/on-disk.png"

# The grid is the middle third of the pane area; its header row is its top row of 18 pixels, the
# size column its right 101 pixels.
pane_h=$((HEIGHT - 111))
grid_top=$((Y + 111 + (pane_h - 6) / 3 + 3))
xdotool mousemove $((X + WIDTH - 50)) $((grid_top + 8)) click 1
sleep 1
xdotool mousemove $((X + 5)) $((Y + HEIGHT - 5))
sleep 0.5
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/sorted.png"
close_window

# Root reads a locked folder all the same: without its read override (setpriv) it cannot.
chmod 000 "$dane/Prywatne/sejf"
without="$program"
if [ "$(id -u)" = 0 ]; then
  without="$out/varnelo-without-read-override"
  printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search -- %q "$@"\n' \
    "$program" >"$without"
  chmod 755 "$without"
fi
open_window "$without"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/lower-bound-figures.png"
xdotool mousemove $((X + 225 + 90)) $((Y + 56 + 7))
sleep 2
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/lower-bound.png"
close_window
chmod 755 "$dane/Prywatne/sejf"

echo "screenshots in $out: listed.png on-disk.png sorted.png lower-bound-figures.png lower-bound.png"
