#!/usr/bin/env bash
# Listens to the program through Orca on a private X server, in a D-Bus session and a PID
# namespace of their own (orca_probe.py says what it checks). Orca allows one instance per user
# and ends any other it sees; in its own PID namespace it sees none but its own, and whatever
# the run started ends with it. Ends within three minutes whatever happens.
#
#   tests/a11y/check-orca.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:?usage: check-orca.sh PROGRAM}")"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"
need_tools Xvfb openbox orca xdotool xprop dbus-run-session unshare

# As root a PID namespace is had directly; otherwise inside a user namespace of one's own.
isolate=(unshare --pid --fork --mount-proc --kill-child)
if ! "${isolate[@]}" true 2>/dev/null; then
  isolate=(unshare --user --map-root-user --pid --fork --mount-proc --kill-child)
  "${isolate[@]}" true || { echo "no PID namespace to run Orca in" >&2; exit 1; }
fi

work=$(mktemp -d /tmp/varnelo-orca-XXXXXX)
cleanup() {
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT

start_x_server "$work"
timeout -k 10 150 "${isolate[@]}" -- dbus-run-session -- \
  /usr/bin/python3 -B "$here/orca_probe.py" "$program"
