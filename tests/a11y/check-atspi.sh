#!/usr/bin/env bash
# Reads the program over AT-SPI under a private X server and D-Bus session (atspi_probe.py says
# what it checks). Ends within two minutes whatever happens.
#
#   tests/a11y/check-atspi.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:?usage: check-atspi.sh PROGRAM}")"
exec timeout -k 10 120 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  dbus-run-session -- /usr/bin/python3 "$here/atspi_probe.py" "$program"
