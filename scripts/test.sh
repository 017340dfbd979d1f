#!/usr/bin/env bash
# Builds and runs every test (with --sanitize: under AddressSanitizer and UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash scripts/build.sh "$@")
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure
