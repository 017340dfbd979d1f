#!/usr/bin/env bash
# The program on a real X server under openbox, with a network share whose server is gone (the
# tests' own FUSE file system that never answers, typed sshfs, in mounts of the check's own):
# chosen in the drive list, the share leaves the window painted and answering, with only ".." in
# its list; closing the window then removes it at once, although a call is still stuck on the
# share, and the process ends, with success, as soon as the kernel lets it.
#
#   tests/deadshare/check-close.sh PROGRAM TEST_FUSE
# With VARNELO_SHOTS=FOLDER it leaves there the screenshot of the window after the share was
# chosen (deadshare-chosen.png).
set -euo pipefail
if [ -z "${VARNELO_CLOSE_OWN_MOUNTS:-}" ]; then
  VARNELO_CLOSE_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:?usage: check-close.sh PROGRAM TEST_FUSE}")"
fuse="$(realpath "${2:?usage: check-close.sh PROGRAM TEST_FUSE}")"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"
need_tools Xvfb openbox xdotool xwininfo xprop import
if [ ! -e /dev/fuse ]; then
  echo "skipped: no FUSE device here"
  exit 77  # told to ctest as skipped
fi

begin_run close

mkdir -p "$work/start/alpha" "$work/start/beta" "$work/share"
mount_silent_share "$fuse" "$work/share" || { echo "the share could not be mounted" >&2; exit 1; }

start_x_server "$work" 1024x768x24
start_openbox "$work"
start_window "$work" "$work/start" "$program"

# The share is the last drive (mounted last): open the drive list, take its last entry.
xdotool mousemove --window "$window" 80 35 click 1
sleep 0.5
xdotool key End Return

# Past the listing's deadline the window has given up on the share; what it shows then is kept
# for a person to look at.
sleep 3
import -window root "$work/chosen.png"
[ -n "${VARNELO_SHOTS:-}" ] && cp "$work/chosen.png" "$VARNELO_SHOTS/deadshare-chosen.png"
# A call of the share is still out: a thread of the program waits for the share's answer.
stuck_thread() {
  grep -qE 'request_wait_answer|fuse' /proc/"$app_pid"/task/*/wchan 2>/dev/null
}
check "a thread of the program waits on the share" stuck_thread

# Closing, as the window manager's close does it (openbox closes the active window on Alt+F4).
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
closed=$(date +%s%N)
xdotool key alt+F4
gone() {
  for _ in $(seq 40); do
    xwininfo -id "$window" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
check "closing removed the window at once (within 2 s)" gone
echo "the window went $((($(date +%s%N) - closed) / 1000000)) ms after the close"

# The process ends as soon as the kernel lets it: at once where the stuck call can be interrupted,
# else once the share lets it go.
ended() {
  for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
if ! ended; then
  echo "the process waits for the share to let go"
  kill -9 "$share_pid"
  wait "$share_pid" 2>/dev/null || true
  share_pid=""
fi
check "the process ended" ended
status=0
wait "$app_pid" || status=$?
app_pid=""
check "with success" test "$status" -eq 0
report
