#!/usr/bin/env bash
# Checks that the layers hold (docs/ARCHITECTURE.md, "Layers"): the program's units (src/app) use
# no Qt and make no operating-system call; the component and chart layers (src/vcl, src/chart)
# make no operating-system call and never name the program; the toolkit-free engines include
# nothing that reaches a Qt header. Prints each breach as FILE:LINE and fails when there is one.
#
#   tools/check-layers.sh [ROOT]        # ROOT: the source tree (default: this checkout)
set -euo pipefail

root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
src="$root/src"
[ -d "$src/app" ] && [ -d "$src/vcl" ] && [ -d "$src/chart" ] || {
  echo "no source tree at $root" >&2
  exit 2
}
breaches=$(mktemp)
trap 'rm -f "$breaches"' EXIT

# breach RULE: reports the grep lines (FILE:LINE:TEXT) on stdin under RULE.
breach() {
  local line
  while IFS= read -r line; do
    echo "${line%%:*}:$(cut -d: -f2 <<<"$line"): $1: $(cut -d: -f3- <<<"$line" | sed 's/^ *//')"
  done | tee -a "$breaches"
}

# search PATTERN DIR...: matches in the C++ files (FILE:LINE:TEXT), line comments left out. One
# perl reads all the files: its regular expressions take the extended ones written here.
search() {
  local pattern=$1
  shift
  find "$@" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 -r perl -ne '
      BEGIN { $pattern = shift @ARGV; $root = shift @ARGV }
      (my $code = $_) =~ s{//.*$}{};
      if ($code =~ /$pattern/) { (my $file = $ARGV) =~ s{^\Q$root\E}{}; print "$file:$.:$code" }
      close ARGV if eof;' "$pattern" "$root/"
}

qt_includes='^\s*#\s*include\s*<(Q|Qt|qt)'
qt_names='\bQ[A-Z_][A-Za-z0-9_]*|\bQt::|\bq(Debug|Warning|Critical|App)\b'
qt_calls='(^|[^A-Za-z0-9_])(setWindowIcon|setWindowTitle|setObjectName|setParent|windowHandle|winId|connect)\s*\('
os_headers='^\s*#\s*include\s*<(unistd\.h|fcntl\.h|dirent\.h|ctime|time\.h|pwd\.h|grp\.h|signal\.h|poll\.h|mntent\.h|ftw\.h|fts\.h|dlfcn\.h|pthread\.h|spawn\.h|syscall\.h|sched\.h|termios\.h|(sys|linux|asm)/)'
# Names that only the system has: any call of them. Names that a class may also use for a member
# of its own (open, close, read, ...): a call that is no member call and passes an argument.
os_calls='(^|[^A-Za-z0-9_.>])(getcwd|chdir|fchdir|statvfs|fstatvfs|ioctl|syscall|opendir|fdopendir|readdir|closedir|openat2?|fstatat|statx|lstat|fstat|localtime(_r)?|gmtime(_r)?|mktime|realpath|readlink|getpwuid|getpwnam|getuid|getpid|fork|execv[pe]*|execl[pe]*|waitpid|nftw|mmap|dlopen|getenv|setenv|unsetenv|sysconf|mkdir|rmdir|unlink)\s*\('
os_shared='((^|[^A-Za-z0-9_:.>])|(^|[^A-Za-z0-9_])::|std::)(open|close|read|write|stat|time|access|rename|kill|pipe|dup2?)\s*\(\s*[^) ]'

search "$qt_includes" "$src/app" | breach "Qt header in the program's units"
search "$qt_names" "$src/app" | breach "Qt type in the program's units"
search "$qt_calls" "$src/app" | breach "Qt call in the program's units"
for dir in app vcl chart; do
  search "$os_headers" "$src/$dir" | breach "system header outside src/platform"
  search "$os_calls|$os_shared" "$src/$dir" | breach "system call outside src/platform"
done
# Comments included: the component and chart layers serve any program.
find "$src/vcl" "$src/chart" -type f | sort | xargs grep -niH 'varnelo' |
  sed "s|^$root/||" | breach "the program's name in a shared layer" || true

# includes_of FILE: the project headers FILE includes ("x.h" beside it or under src/), then its
# angle includes prefixed with '<'.
includes_of() {
  local file=$1 dir name
  dir=$(dirname "$file")
  sed -nE 's/^\s*#\s*include\s*"([^"]+)".*/\1/p' "$file" | while IFS= read -r name; do
    if [ -f "$dir/$name" ]; then
      realpath "$dir/$name"
    elif [ -f "$src/$name" ]; then
      realpath "$src/$name"
    fi
  done
  sed -nE 's/^\s*#\s*include\s*<([^>]+)>.*/<\1/p' "$file"
}

# Follows the project's includes from each engine header; a Qt header on the way is a breach,
# reported with the chain that reaches it.
for engine in vcl/AlignEngine.h chart/ChartGeometry.h; do
  [ -f "$src/$engine" ] || continue
  declare -A via=()
  queue=("$(realpath "$src/$engine")")
  via["${queue[0]}"]="$engine"
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r included; do
      if [[ "$included" == "<"* ]]; then
        if [[ "$included" =~ ^\<(Q|Qt|qt) ]]; then
          echo "$engine: toolkit-free engine reaches Qt: ${via[$file]} -> ${included}>" |
            tee -a "$breaches"
        fi
      elif [ -z "${via[$included]:-}" ]; then
        via["$included"]="${via[$file]} -> ${included#"$src"/}"
        queue+=("$included")
      fi
    done < <(includes_of "$file")
  done
  unset via
done

if [ -s "$breaches" ]; then
  echo "layer check failed" >&2
  exit 1
fi
echo "layer check passed"
