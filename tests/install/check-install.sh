#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR, with the default prefix, and checks what the install
# gives the desktop: the two programs; the desktop entry (desktop-file-validate reports nothing);
# the AppStream metainfo (appstreamcli validate --no-net passes) for the same id and this
# version; the icon under the name the entry gives, in every hicolor size; the manual pages
# (man --warnings has nothing to say), which tell the command line; the licence in Debian's
# copyright format; the installed program's answer to --version with no display; and, on a
# private X server, the installed program's window, whose class is the entry's StartupWMClass and
# whose icon comes in the theme's sizes.
#
#   tests/install/check-install.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: check-install.sh BUILD_DIR}" && pwd)"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"
# shellcheck source=tests/install/copyright-checks.sh
source "$here/copyright-checks.sh"

work=$(mktemp -d /tmp/varnelo-install-XXXXXX)
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT


prefix=$(cache CMAKE_INSTALL_PREFIX)
version=$(cache CMAKE_PROJECT_VERSION)
check "the default prefix is /usr/local" [ "$prefix" = /usr/local ]
DESTDIR="$work/dest" cmake --install "$build" >"$work/install.log"
root="$work/dest$prefix"

for program in varnelo varnelo-walk; do
  check "bin/$program is installed" [ -x "$root/bin/$program" ]
done
mkdir -p "$work/tree/a"
head -c 1536 /dev/zero >"$work/tree/a/f"
check "varnelo-walk measures a tree" [ "$("$root/bin/varnelo-walk" "$work/tree")" = "1536 1 1" ]
check "the installed program tells its version with no display" \
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/varnelo" --version)" = \
    "Varnelo $version" ]

mapfile -t entries < <(find "$root/share/applications" -name '*.desktop')
check "one desktop entry" [ "${#entries[@]}" -eq 1 ]
entry=${entries[0]}
id=$(basename "$entry" .desktop)
field() { sed -n "s/^$1=//p" "$entry"; }
echo "desktop entry $id: Exec=$(field Exec) Icon=$(field Icon) StartupWMClass=$(field StartupWMClass)"
validation=$(desktop-file-validate "$entry" 2>&1) && status=0 || status=$?
echo "desktop-file-validate: status $status, output: ${validation:-(none)}"
check "desktop-file-validate reports nothing" [ "$status" -eq 0 -a -z "$validation" ]
check "the entry runs the installed program" [ -x "$root/bin/$(field Exec | cut -d' ' -f1)" ]
check "the entry's icon is named by the id" [ "$(field Icon)" = "$id" ]
for key in GenericName Comment; do
  check "the entry has an English and a Polish $key" \
    [ -n "$(field "$key")" -a -n "$(field "$key\\[pl\\]")" -a "$(field "$key")" != "$(field "$key\\[pl\\]")" ]
done
check "the entry's name is English" [ "$(field Name)" = Varnelo ]
# A directory from a file manager or a launcher arrives as the program's one argument; no MIME
# type makes the program the opener of folders.
check "the entry passes one path to the program" [ "$(field Exec)" = "varnelo %f" ]
check "the entry declares no MIME type" [ -z "$(field MimeType)" ]

for size in 16 22 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/$(field Icon).png"
  check "the ${size}x${size} icon" grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
    <(file -b "$icon" 2>&1)
done

metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 && status=0 || status=$?
echo "appstreamcli validate --no-net: status $status: $(tr '\n' ' ' <"$work/appstream.log")"
check "appstreamcli validate --no-net passes" [ "$status" -eq 0 ]
check "the metainfo has the entry's id" grep -q "<id>$id</id>" "$metainfo"
check "the metainfo launches the entry" \
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
check "the metainfo has a release $version" grep -q "<release version=\"$version\"" "$metainfo"
check "the metainfo has a content rating" grep -q '<content_rating type="oars-1.1"' "$metainfo"
check "the metainfo's own licence is CC0-1.0" \
  grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo"
check "the project's licence is GPL-3.0-or-later" \
  grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo"
for element in name summary; do
  check "the metainfo has an English $element" grep -Eq "^  <$element>[A-Z]" "$metainfo"
done
check "the metainfo has a Polish summary" grep -q '<summary xml:lang="pl">' "$metainfo"
check "the metainfo describes in English and Polish" \
  [ "$(grep -c '<p>' "$metainfo")" -ge 1 -a "$(grep -c '<p xml:lang="pl">' "$metainfo")" -ge 1 ]

for page in varnelo varnelo-walk; do
  manual="$root/share/man/man1/$page.1.gz"
  check "man page $page(1)" [ -f "$manual" ]
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 \
    >/dev/null || echo "man failed")
  check "man --warnings has nothing to say on $page(1)" [ -z "$warnings" ]
done
LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/share/man/man1/varnelo.1.gz" 2>/dev/null |
  col -b >"$work/varnelo.txt"
for text in "varnelo [options] [DIR]" "--help" "--version" "-platform name" "cannot be opened"; do
  check "varnelo(1) tells: $text" grep -qF -- "$text" "$work/varnelo.txt"
done

copyright="$root/share/doc/varnelo/copyright"
check "the licence is installed as share/doc/varnelo/copyright" [ -f "$copyright" ]
check_copyright "$copyright"

# The installed program's window on a private X server.
start_x_server "$work"
mkdir -p "$work/start"
(cd "$work/start" && exec env -u QT_QPA_PLATFORM "$root/bin/varnelo") >"$work/app.log" 2>&1 &
app_pid=$!
if window=$(wait_for_window "$app_pid"); then
  wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
  echo "window $window: WM_CLASS class $wm_class"
  check "the window's class is the entry's StartupWMClass" [ "$wm_class" = "$(field StartupWMClass)" ]
  sizes=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  echo "window icon sizes: $sizes"
  for size in 16 32 48 128; do
    check "the window's icon has ${size}x${size}" grep -q "Icon ($size x $size)" <<<"$sizes"
  done
else
  check "the installed program opens its window" false
  cat "$work/app.log" >&2
fi

report
