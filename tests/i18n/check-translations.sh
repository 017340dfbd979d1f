#!/usr/bin/env bash
# Checks that the translation files hold exactly the texts of the sources: lupdate, run over the
# sources as the build's update_translations target runs it, leaves each file unchanged. A text
# added, changed or removed in the sources without updating the translations fails here, with
# the difference printed.
#
#   check-translations.sh LUPDATE "SOURCE;..." TS_FILE... -- LUPDATE_OPTION...
set -euo pipefail

lupdate=$1
IFS=';' read -r -a sources <<<"$2"
shift 2
ts_files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  ts_files+=("$1")
  shift
done
[ $# -gt 0 ] && shift
options=("$@")
[ ${#ts_files[@]} -gt 0 ] && [ ${#sources[@]} -gt 0 ] || {
  echo "usage: $0 LUPDATE \"SOURCE;...\" TS_FILE... -- LUPDATE_OPTION..." >&2
  exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "${ts_files[@]}"; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  "$lupdate" -silent "${options[@]}" "${sources[@]}" -ts "$copy"
  if ! diff -u "$ts" "$copy"; then
    echo "$ts does not hold the texts of the sources: run" \
      "'cmake --build build --target update_translations' and translate what it marks unfinished" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "${#ts_files[@]} translation file(s) hold the texts of ${#sources[@]} sources"
exit $status
