# Sourced by the scripts that ctest runs (and by bench/slow-share.sh and bench/share-stop.sh):
# counted checks, the build's cache, a run's own folder, the tests' own shares, and a private X
# server for the program's window.

passed=0
failed=0
# check WHAT COMMAND...: runs COMMAND and counts it as WHAT passed or failed.
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAIL: $what" >&2
  fi
}

# report: the closing line; fails when a check failed.
report() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# cache NAME: the value of a variable in the build's CMakeCache.txt ($build).
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# shellcheck source=tests/xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

# wait_for_window PID: prints the id of PID's first window, waiting up to 15 s for it.
wait_for_window() {
  local pid=$1 window
  for _ in $(seq 150); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# start_window WORK DIR PROGRAM: starts PROGRAM in DIR on the X server (Qt's xcb platform, C.UTF-8),
# its pid in $app_pid and its messages in WORK/app.log, and sets $window to its first window,
# activated. Ends the script, with the program's messages on stderr, when no window comes.
start_window() {
  local work=$1 dir=$2 program=$3
  (cd "$dir" && exec env QT_QPA_PLATFORM=xcb LANG=C.UTF-8 "$program") >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(wait_for_window "$app_pid") || { cat "$work/app.log" >&2; exit 1; }
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
}

# mount_test_share TEST_FUSE DIR MODE [OPTION...]: mounts at DIR the tests' own file system in
# MODE (tests/fuse/varnelo-test-fuse.cpp; OPTION: --delay-ms N), typed as a network share (sshfs,
# host:/dir); its daemon's pid in $share_pid, its messages in DIR.log. Fails, with the daemon's
# messages on stderr, when it did not mount.
mount_test_share() {
  local fuse=$1 dir=$2 mode=$3
  shift 3
  "$fuse" "$mode" "$dir" "$@" -f -s -o subtype=sshfs,fsname=host:/dir 2>"$dir.log" &
  share_pid=$!
  for _ in $(seq 200); do
    grep -q " $dir " /proc/self/mountinfo && return 0
    kill -0 "$share_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q " $dir " /proc/self/mountinfo && return 0
  cat "$dir.log" >&2
  return 1
}

# mount_silent_share TEST_FUSE DIR: the same with a file system whose every request waits for
# ever.
mount_silent_share() { mount_test_share "$1" "$2" silent; }

# begin_run NAME: makes the run's folder, /tmp/varnelo-NAME-XXXXXX, as $work, with a private
# XDG_RUNTIME_DIR in it; when the script exits, end_run ends what it started there and removes it.
begin_run() {
  work=$(realpath "$(mktemp -d "/tmp/varnelo-$1-XXXXXX")")
  app_pid=""
  share_pid=""
  trap 'end_run "$work"' EXIT
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

# end_run WORK: ends what a script started and removes its folder WORK: the share's daemon
# ($share_pid) first (a call stuck on the share holds the program until then), the program
# ($app_pid), the window manager ($wm_pid), the share's mount at WORK/share and the X server.
end_run() {
  local work=$1
  if [ -n "${share_pid:-}" ]; then
    # Waited for, so that the shell reports no killed job of its own.
    { kill -9 "$share_pid" && wait "$share_pid"; } 2>/dev/null || true
  fi
  if [ -n "${app_pid:-}" ]; then kill -9 "$app_pid" 2>/dev/null || true; fi
  if [ -n "${wm_pid:-}" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  umount -l "$work/share" 2>/dev/null || true
  stop_x_server
  rm -rf "$work"
}
