#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Varnelo need; with --bench, also
# those the benchmarks run beside the walk (bench/walk-bench.sh). Returns at once when everything
# is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format
  fonts-liberation fonts-dejavu-core adwaita-icon-theme
  xvfb xauth xdotool x11-apps x11-utils imagemagick openbox
  desktop-file-utils appstream dpkg-dev file man-db python3-debian
  dbus dbus-daemon at-spi2-core python3-pyatspi orca
  qt6-tools-dev qt6-l10n-tools qt6-wayland weston
  libfuse3-dev fuse3 clang libclang-rt-14-dev
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(ncdu gdu time python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
