#!/usr/bin/env bash
# Builds and runs every test (with --sanitize: under AddressSanitizer and UBSan; with --tsan: the
# tests of the walk, the background work and the report under ThreadSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash scripts/build.sh "$@")
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's libraries are not built with ThreadSanitizer: it cannot see how they synchronise (their
# mutexes are futexes, their atomics uninstrumented), so the memory they copy, allocate and free
# on their own threads (the image thread pool) looks racy. Only our code is judged: accesses that
# Qt's (and any other uninstrumented) code makes through the intercepted C library are ignored.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
only=()
[ "${1:-}" = "--tsan" ] && only=(-R '^(unit_platform|gui_vcl|gui_app)$')
ctest --test-dir "$dir" --output-on-failure "${only[@]}"
