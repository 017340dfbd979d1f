#!/usr/bin/env bash
# Builds the Debian package of a build folder (cpack -G DEB, into a temporary folder) and checks
# it: its control fields (the Qt 6 libraries among the Depends that dpkg-shlibdeps found, the
# team as maintainer at the build's mail address, a section, a description, this version) and
# its files, among them the licence in Debian's copyright format; then extracts it (dpkg-deb -x),
# asks its program for its version with no display and starts it: alive after two seconds on
# the offscreen platform named by Qt's own -platform option, which only the real command line
# carries (without it and without a display Qt gives up), and its walk tool measures a tree.
#
#   tests/install/check-deb.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: check-deb.sh BUILD_DIR}" && pwd)"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"
# shellcheck source=tests/install/copyright-checks.sh
source "$here/copyright-checks.sh"
work=$(mktemp -d /tmp/varnelo-deb-XXXXXX)
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT


if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  check "cpack -G DEB builds the package" false
  report
fi
deb=$(find "$work/package" -maxdepth 1 -name '*.deb' | head -1)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Section Priority Depends Description

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6; do
  check "Depends names $library" grep -Eq "(^|, )$library( |,|$)" <<<"$depends"
done
check "Depends names the C++ runtime" grep -q "libstdc++6" <<<"$depends"
# The input hold of the busy wait uses Qt's private window-system interface: the package must
# run only on the Qt it was built with (Debian's Qt libraries pin their ABI in what they ask for).
check "Depends pins the Qt ABI the program was built against" \
  grep -Eq "(^|, )qt6-base-abi \(= [0-9.]+\)" <<<"$depends"
check "the version is the project's" [ "$(field Version)" = "$(cache CMAKE_PROJECT_VERSION)" ]
check "the maintainer is the team at the build's address" \
  [ "$(field Maintainer)" = "Zespół Varnelo <$(cache VARNELO_AUTHOR_MAIL)>" ]
check "a section" [ "$(field Section)" = utils ]
check "a summary and a long description" [ "$(field Description | wc -l)" -ge 3 ]

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for file in ./usr/bin/varnelo ./usr/bin/varnelo-walk \
  ./usr/share/applications/org.example.Varnelo.desktop \
  ./usr/share/metainfo/org.example.Varnelo.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/org.example.Varnelo.png \
  ./usr/share/icons/hicolor/16x16/apps/org.example.Varnelo.png \
  ./usr/share/man/man1/varnelo.1.gz ./usr/share/man/man1/varnelo-walk.1.gz \
  ./usr/share/doc/varnelo/copyright; do
  check "the package holds $file" grep -qx "$file" "$work/files"
done

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/varnelo"
check "the program is stripped" grep -q "stripped" <(file -b "$program" | sed 's/not stripped//')
check_copyright "$work/root/usr/share/doc/varnelo/copyright"
check "the packaged program tells its version with no display" \
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)" = \
    "Varnelo $(field Version)" ]
mkdir -p "$work/start/sub"
head -c 1536 /dev/zero >"$work/start/sub/f"
check "the packaged walk tool measures a tree" \
  [ "$("$work/root/usr/bin/varnelo-walk" "$work/start")" = "1536 1 1" ]

# Qt's own option reaches the application: on the offscreen platform it starts without a display.
(cd "$work/start" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$program" -platform offscreen) >"$work/app.log" 2>&1 &
app_pid=$!
sleep 2
if kill -0 "$app_pid" 2>/dev/null; then
  check "the packaged program is running after 2 s" true
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
else
  check "the packaged program is running after 2 s" false
  cat "$work/app.log" >&2
fi
app_pid=""
# Without the option nothing else tells Qt where to show the window: it gives up.
# The subshell waits for it, so the report of its abort goes to the log.
(cd "$work/start" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$program"
  exit $?) >"$work/no-display.log" 2>&1 && status=0 || status=$?
check "without -platform and a display the program does not start (status $status)" \
  [ "$status" -ne 0 -a "$status" -ne 124 ]

report
