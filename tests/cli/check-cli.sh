#!/usr/bin/env bash
# The program's command line, run as a user runs it. With no display at all (no DISPLAY,
# WAYLAND_DISPLAY or QT_QPA_PLATFORM): --help, --help-all and --version answer on stdout and exit
# 0 (the help names --size-on-disk); a mistake, and -reverse, which Qt would apply to its own
# drawing only, exit 1 with one line on stderr; all of it in English under an English locale, in
# Polish under a Polish one or one that names no language. On a private X server: the window opens in the
# directory named (relative, through a link, after "--", beside --size-on-disk, among Qt's
# options, one of them -display or --display=... naming the display); where that directory cannot
# be opened, or lies on a share that does not answer in time (a FUSE file system that never
# answers, or answers too slowly, mounted in mounts of the check's own), the window opens where the
# program was started, with one line on stderr, and the program stays there also when that share
# answers later. Where the program starts is its current directory once it runs: it changes it
# only when the user picks a drive.
#
#   tests/cli/check-cli.sh PROGRAM VERSION [TEST_FUSE]  (the tests' own FUSE file system program)
set -euo pipefail
# The share is mounted where no one else sees it: the whole check runs in mounts of its own.
if [ -z "${VARNELO_CLI_OWN_MOUNTS:-}" ] && unshare -m --propagation private true 2>/dev/null; then
  VARNELO_CLI_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:?usage: check-cli.sh PROGRAM VERSION [SILENT_FS]}")"
version="${2:?usage: check-cli.sh PROGRAM VERSION [SILENT_FS]}"
silent_fs="${3:-}"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"

begin_run cli

mkdir -p "$work/start/-dash" "$work/target/sub" "$work/share"
touch "$work/file"
ln -s ../target "$work/start/shortcut"

# The program speaks the user's language: English where the locale asks for it (as below unless
# said otherwise), else Polish, its own.
export LANG=en_US.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES

# answer NAME ARGS...: the program run with no display at all, from $work/start, under the locale
# $lang (LANG's, unless set for the call); its output in $work/NAME.out and .err, its exit status
# in $status.
answer() {
  local name=$1
  shift
  (cd "$work/start" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    LANG="${lang:-$LANG}" timeout 20 "$program" "$@") >"$work/$name.out" 2>"$work/$name.err" &&
    status=0 || status=$?
}

for option in --version -v; do
  answer version "$option"
  check "$option exits 0 with no display (status $status)" [ "$status" -eq 0 ]
  check "$option prints the name and the version" [ "$(cat "$work/version.out")" = "Varnelo $version" ]
  check "$option writes nothing on stderr" [ ! -s "$work/version.err" ]
done
for option in --help -h; do
  answer help "$option"
  check "$option exits 0 with no display (status $status)" [ "$status" -eq 0 ]
  check "$option prints the usage" grep -qx "Usage: $program \[options\] \[DIR\]" "$work/help.out"
  check "$option names --version and DIR" grep -q -- "--version" "$work/help.out"
  check "$option names DIR" grep -q "^  DIR  " "$work/help.out"
  check "$option names --size-on-disk" grep -q "^  --size-on-disk  Shows every size as the space" \
    "$work/help.out"
  check "$option writes nothing on stderr" [ ! -s "$work/help.err" ]
done
answer help-all --help-all
check "--help-all exits 0 with no display (status $status)" [ "$status" -eq 0 ]
check "--help-all lists Qt's options" grep -q -- "--platform <name\[:options\]>" "$work/help-all.out"

answer unknown --no-such-option
check "an unknown option exits 1 (status $status)" [ "$status" -eq 1 ]
check "an unknown option is named on stderr" \
  [ "$(cat "$work/unknown.err")" = "varnelo: Unknown option 'no-such-option'." ]
check "an unknown option prints nothing on stdout" [ ! -s "$work/unknown.out" ]
answer valued --size-on-disk=yes
check "--size-on-disk with a value exits 1 (status $status)" [ "$status" -eq 1 ]
check "--size-on-disk with a value is named on stderr" \
  [ "$(cat "$work/valued.err")" = "varnelo: Unexpected value after '--size-on-disk'." ]
# Qt would mirror only what it draws itself, never the window's layout: refused.
for reverse in -reverse --reverse; do
  answer reverse "$reverse"
  check "$reverse exits 1 (status $status)" [ "$status" -eq 1 ]
  check "$reverse is refused on stderr, saying why" [ "$(cat "$work/reverse.err")" = \
    "varnelo: Unsupported option 'reverse': the windows are laid out from left to right only." ]
  check "$reverse prints nothing on stdout" [ ! -s "$work/reverse.out" ]
done
answer two one two
check "a second directory exits 1 (status $status)" [ "$status" -eq 1 ]
check "a second directory is named on stderr" \
  [ "$(cat "$work/two.err")" = "varnelo: Unexpected argument 'two'." ]

# Under a Polish locale, and one that names no language, the help and the mistakes are Polish.
for lang in pl_PL.UTF-8 C.UTF-8; do
  answer help --help
  check "$lang: --help exits 0 (status $status)" [ "$status" -eq 0 ]
  check "$lang: --help prints the usage in Polish" \
    grep -qx "Użycie: $program \[opcje\] \[KATALOG\]" "$work/help.out"
  check "$lang: --help names --size-on-disk in Polish" \
    grep -q "^  --size-on-disk  Pokazuje każdy rozmiar jako miejsce" "$work/help.out"
  check "$lang: --help names KATALOG" grep -q "^  KATALOG  " "$work/help.out"
  answer unknown --no-such-option
  check "$lang: an unknown option is named on stderr in Polish" \
    [ "$(cat "$work/unknown.err")" = "varnelo: Nieznana opcja 'no-such-option'." ]
  answer reverse -reverse
  check "$lang: -reverse is refused in Polish" [ "$(cat "$work/reverse.err")" = \
    "varnelo: Nieobsługiwana opcja 'reverse': okna są układane tylko od lewej do prawej." ]
done
unset lang

start_x_server "$work"
# started NAME ARGS...: starts the program from $work/start on the X server (with ARGS, which may
# begin with env's settings); waits for its window (in $window) or its end.
started() {
  local name=$1
  shift
  (cd "$work/start" && exec env -u QT_QPA_PLATFORM "$@") >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  window=$(wait_for_window "$app_pid") || window=""
}
stopped() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
# opens_in WHAT DIR ARGS...: started with ARGS, the program's window opens and it runs in DIR.
opens_in() {
  local what=$1 dir=$2
  shift 2
  started run "$@"
  check "$what: the window opens" [ -n "$window" ]
  local cwd
  cwd=$(readlink "/proc/$app_pid/cwd" || true)
  check "$what: runs in $(basename "$dir") (in $cwd)" [ "$cwd" = "$dir" ]
  # A call stuck on the share holds the program until the share goes.
  if [ -n "$share_pid" ]; then
    kill -9 "$share_pid"
    wait "$share_pid" 2>/dev/null || true
    share_pid=""
  fi
  stopped
}

opens_in "a relative directory" "$work/target" "$program" ../target
opens_in "a link among Qt's options" "$work/target" \
  "$program" -style fusion shortcut -qwindowtitle shortcut
opens_in "-display naming the display" "$work/target/sub" \
  env -u DISPLAY "$program" -display "$DISPLAY" shortcut/sub
opens_in "--display=... naming the display" "$work/target" \
  env -u DISPLAY "$program" ../target "--display=$DISPLAY"
opens_in "a directory after --" "$work/start/-dash" "$program" -- -dash
opens_in "--size-on-disk before the directory" "$work/target" "$program" --size-on-disk ../target
check "--size-on-disk: nothing on stderr" [ ! -s "$work/run.err" ]
opens_in "--size-on-disk after the directory" "$work/target" "$program" ../target -size-on-disk

for dir in missing ../file; do
  opens_in "$dir" "$work/start" "$program" "$dir"
  check "$dir: one line on stderr says why" \
    [ "$(grep -c "^varnelo: $dir: " "$work/run.err")" -eq 1 ]
done

if [ -z "${VARNELO_CLI_OWN_MOUNTS:-}" ] || [ -z "$silent_fs" ] || [ ! -e /dev/fuse ]; then
  echo "skipped: a share that does not answer and a slow share (no mounts of our own, or no FUSE)"
  report
  exit
fi
if mount_silent_share "$silent_fs" "$work/share"; then
  ln -s "$work/share/dir" "$work/start/remote"
  opens_in "a link into a share that does not answer" "$work/start" "$program" remote
  check "the share: one line on stderr says why" \
    grep -qx "varnelo: remote: the disk does not answer" "$work/run.err"
else
  check "a share that does not answer: it mounts" false
fi
# A share that answers every request 0.8 s after it came: each name is looked up in time, but
# opening the directory and entering it take longer than the deadline. The window opens where the
# program was started (here under a Polish locale), and the program stays there also once the
# share has answered.
mkdir "$work/slow"
if mount_test_share "$silent_fs" "$work/slow" directories --delay-ms 800; then
  started run env LANG=pl_PL.UTF-8 "$program" "$work/slow/dir-00"
  check "a slow share: the window opens" [ -n "$window" ]
  check "a slow share: one line on stderr says in Polish that the disk does not answer" \
    grep -qx "varnelo: $work/slow/dir-00: dysk nie odpowiada" "$work/run.err"
  sleep 3  # until the share has answered what was asked
  cwd=$(readlink "/proc/$app_pid/cwd" || true)
  check "a slow share: the program stays where it was started (in $cwd)" [ "$cwd" = "$work/start" ]
  kill -9 "$share_pid"
  wait "$share_pid" 2>/dev/null || true
  share_pid=""
  stopped
  umount -l "$work/slow" 2>/dev/null || true
else
  check "a slow share: it mounts" false
fi

report
