#!/usr/bin/env bash
# The window on a share that answers, but slowly: the tests' own FUSE file system in its tree mode
# (40 directories of 40 files, typed sshfs), in mounts of the script's own, every request logged.
# Prints, with varnelo-share-bench, offscreen:
#   1. how long the listing of the share's 40 subdirectories takes, at 500 ms per request answered
#      one at a time, and at 500 ms per request answered side by side with a listing that tells no
#      entry's type;
#   2. for how long the share still gets requests after Escape stops a report of one of its
#      directories 1 s in (200 ms per request, side by side);
#   3. how soon the next report of the share, asked for right after that Escape, shows its first
#      figures.
# Not a test: it prints figures, to compare revisions (build an older one with this tree's bench/
# and run the script with its build folder and this tree's test file system).
#
#   bench/share-stop.sh BUILD_DIR [TEST_FUSE]
# BUILD_DIR holds bench/varnelo-share-bench; TEST_FUSE is the tests' file system (default
# BUILD_DIR/tests/varnelo-test-fuse; it must know the tree mode).
set -euo pipefail
if [ -z "${VARNELO_SHARE_OWN_MOUNTS:-}" ]; then
  VARNELO_SHARE_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:?usage: bench/share-stop.sh BUILD_DIR [TEST_FUSE]}")"
fuse="$(realpath "${2:-$build/tests/varnelo-test-fuse}")"
bench="$build/bench/varnelo-share-bench"
# shellcheck source=tests/checks.sh
source "$top/tests/checks.sh"

begin_run share
mkdir -p "$work/share"
rows=41  # the 40 directories and ".."

# share OPTION...: mounts the share afresh at $work/share, logging to $work/requests.
share() {
  if [ -n "$share_pid" ]; then
    { kill -9 "$share_pid" && wait "$share_pid"; } 2>/dev/null || true
    umount -l "$work/share" 2>/dev/null || true
  fi
  : >"$work/requests"
  mount_test_share "$fuse" "$work/share" tree --log "$work/requests" "$@" ||
    { echo "the share could not be mounted" >&2; exit 1; }
}

# last_request_after NS: seconds from NS (steady nanoseconds) to the last request that came.
last_request_after() {
  awk -v from="$1" '$1 == ">" && $3 != "FORGET" && $3 != "BATCH_FORGET" && $2 > last { last = $2 }
    END { printf "%.2f", (last - from) / 1e9 }' "$work/requests"
}

run() { LANG=C.UTF-8 "$bench" "$@" 2>/dev/null; }

share --delay-ms 500
echo "listing, 500 ms per request, one at a time: $(run list "$work/share" $rows)"
share --delay-ms 500 --parallel --untyped
echo "listing, 500 ms per request, side by side, no types: $(run list "$work/share" $rows)"

share --delay-ms 200 --parallel
escape_ns=$(run escape "$work/share" $rows 1000 | sed -n 's/^escape-ns //p')
echo "Escape 1 s into a report (200 ms per request, side by side): the share's last request came" \
  "$(last_request_after "$escape_ns") s after it"

share --delay-ms 200 --parallel
echo "the next report, asked for right after Escape: $(run next "$work/share" $rows 1000 | grep -v '^escape-ns')"
