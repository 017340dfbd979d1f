#!/usr/bin/env bash
# Reads the program over AT-SPI on a private X server, in a D-Bus session of its own
# (atspi_probe.py says what it checks). Ends within two minutes whatever happens.
#
#   tests/a11y/check-atspi.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:?usage: check-atspi.sh PROGRAM}")"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"

work=$(mktemp -d /tmp/varnelo-atspi-XXXXXX)
cleanup() {
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT

start_x_server "$work"
timeout -k 10 120 dbus-run-session -- /usr/bin/python3 "$here/atspi_probe.py" "$program"
