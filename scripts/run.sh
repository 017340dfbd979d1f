#!/usr/bin/env bash
# Builds and starts Varnelo in the current directory.
set -euo pipefail
here=$(pwd)
top="$(cd "$(dirname "$0")/.." && pwd)"
dir=$(bash "$top/scripts/build.sh")
cd "$here"
exec "$top/$dir/varnelo"
