#!/usr/bin/env bash
# The walk tool's command line, run as a user runs it: each rule's figure beside what the tree
# holds (counted here while it is built) and beside du's; the exit status 1 with the figures
# printed and one line on stderr when a directory could not be read (as root, with the two
# capabilities that let root read everything dropped); status 1 for a directory that is not
# there; status 2 for wrong arguments.
#
#   tests/cli/check-walk.sh VARNELO_WALK
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
walk="$(realpath "${1:?usage: check-walk.sh VARNELO_WALK}")"
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"

work=$(realpath "$(mktemp -d /tmp/varnelo-walk-cli-XXXXXX)")
cleanup() {
  chmod -R u+rwx "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A file of 1536 bytes under two names in two directories, a sparse file of 1 GiB with 4096 bytes
# written, a symbolic link (its size: its target's length, 5) and an empty directory.
tree="$work/tree"
mkdir -p "$tree/a" "$tree/b" "$tree/empty"
head -c 1536 /dev/zero >"$tree/a/f"
ln "$tree/a/f" "$tree/b/f"
truncate -s 1G "$tree/b/image"
printf '%4096s' x | dd of="$tree/b/image" bs=4096 seek=1000 conv=notrunc status=none
ln -s a/f1x "$tree/link"
once=$((1536 + 1073741824 + 5))
every=$((once + 1536))

# run NAME ARGS...: varnelo-walk run once; its output in $work/NAME.out and .err, its status in
# $status.
run() {
  local name=$1
  shift
  timeout 60 "$walk" "$@" >"$work/$name.out" 2>"$work/$name.err" && status=0 || status=$?
}

# RULE_ARGS|WANTED_LINE: each rule, with every core and on one thread.
for rule in "|$once 4 3" "--count-links|$every 4 3" \
  "--size-on-disk|$(du -s -B1 -x "$tree" | cut -f1) 4 3" \
  "--size-on-disk --count-links|$(du -s -B1 -l -x "$tree" | cut -f1) 4 3"; do
  IFS='|' read -r args wanted <<<"$rule"
  for threads in "" "--threads 1"; do
    # shellcheck disable=SC2086 # the options are words
    run rule $threads $args "$tree"
    check "varnelo-walk $threads $args: $wanted ($(cat "$work/rule.out"))" \
      [ "$(cat "$work/rule.out")" = "$wanted" ]
    check "varnelo-walk $threads $args exits 0 (status $status)" [ "$status" -eq 0 ]
    check "varnelo-walk $threads $args writes nothing on stderr" [ ! -s "$work/rule.err" ]
  done
done

# A directory that cannot be read: left out, and said so.
mkdir -p "$work/part/locked" "$work/part/open"
head -c 100 /dev/zero >"$work/part/open/f"
head -c 100 /dev/zero >"$work/part/locked/g"
chmod 0 "$work/part/locked"
unprivileged=()
[ "$(id -u)" -ne 0 ] ||
  unprivileged=(setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search --)
timeout 60 "${unprivileged[@]}" "$walk" "$work/part" >"$work/part.out" 2>"$work/part.err" &&
  status=0 || status=$?
check "a directory left out: exit status 1 (status $status)" [ "$status" -eq 1 ]
check "a directory left out: the figures still printed ($(cat "$work/part.out"))" \
  [ "$(cat "$work/part.out")" = "100 1 2" ]
check "a directory left out: one line on stderr ($(cat "$work/part.err"))" \
  [ "$(cat "$work/part.err")" = "varnelo-walk: left out: 1 not readable, 0 vanished" ]

mkdir -p "$work/--dir/sub"
run dashes -- "$work/--dir"
check "a directory named after --: measured ($(cat "$work/dashes.out"), status $status)" \
  [ "$(cat "$work/dashes.out") $status" = "0 0 1 0" ]

run missing "$work/missing"
check "a missing directory: exit status 1 (status $status)" [ "$status" -eq 1 ]
check "a missing directory: nothing on stdout" [ ! -s "$work/missing.out" ]
check "a missing directory: one line on stderr" [ "$(wc -l <"$work/missing.err")" -eq 1 ]

for args in "" "--help" "--threads 0 $tree" "--threads" "--bogus $tree" "$tree $tree" \
  "--size-on-disk"; do
  # shellcheck disable=SC2086 # the arguments are words
  run usage $args
  check "varnelo-walk $args: exit status 2 (status $status)" [ "$status" -eq 2 ]
  check "varnelo-walk $args: the usage on stderr" grep -q '^usage: varnelo-walk' "$work/usage.err"
done

report
