#!/usr/bin/env bash
# The layer check (tools/check-layers.sh) passes on this tree and fails on each kind of breach
# planted in a copy of it, naming the rule; what the layers may do stays allowed.
set -uo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
source "$top/tests/checks.sh"
work=$(mktemp -d /tmp/varnelo-layers-XXXXXX)
trap 'rm -rf "$work"' EXIT

# fresh: a copy of the source tree to plant into.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$top/src" "$work/tree/src"
}

# outcome FILE TEXT: plants TEXT at the end of FILE in a fresh copy and runs the check on it.
outcome() {
  fresh
  printf '%s\n' "$2" >>"$work/tree/src/$1"
  bash "$top/tools/check-layers.sh" "$work/tree" >"$work/out" 2>&1 </dev/null
}

# fails FILE TEXT RULE: the planted TEXT fails the check, with RULE reported for FILE.
fails() {
  outcome "$1" "$2" && return 1
  grep -F -- "$3" "$work/out" | grep -qF -- "$1"
}

# passes FILE TEXT: the planted TEXT is within the rules.
passes() {
  outcome "$1" "$2"
}

check "the tree as it stands passes" bash "$top/tools/check-layers.sh" "$top"

# Each breach: what it is | the file it is planted in | the planted line | the rule reported.
while IFS='|' read -r what file text rule; do
  check "$what fails" fails "$file" "$text" "$rule"
done <<'EOF'
a Qt header in a program unit|app/trelkin_.cpp|#include <QWidget>|Qt header in the program's units
a Qt type in a program unit|app/aboutformex.cpp|static QString title;|Qt type in the program's units
a Qt call in a program unit|app/trelkin_.layout.cpp|void Icon(TForm1* f) { f->setWindowIcon({}); }|Qt call in the program's units
a system header in a program unit|app/trelkin_.cpp|#include <unistd.h>|system header outside src/platform
a system call in a program unit|app/trelkin_.cpp|void Go() { chdir("/"); }|system call outside src/platform
the local time taken in a program unit|app/aboutformex.cpp|void Year(std::tm& t) { std::time_t n = std::time(nullptr); localtime_r(&n, &t); }|system call outside src/platform
a system header in the component layer|vcl/Forms.cpp|#include <sys/stat.h>|system header outside src/platform
a system call in the component layer|vcl/Graphics.cpp|void Cwd(char* b) { getcwd(b, 1); }|system call outside src/platform
a system call in the chart layer|chart/ChartGeometry.cpp|int Open(const char* p) { return ::open(p, 0); }|system call outside src/platform
the program's name in a comment of the component layer|vcl/Control.h|// as Varnelo needs it|the program's name in a shared layer
the program's name in a text of the chart layer|chart/ChartGeometry.cpp|const char* kWho = "VARNELO";|the program's name in a shared layer
a Qt header reached from the alignment engine through an include|vcl/Classes.h|#include <QSize>|vcl/AlignEngine.h: toolkit-free engine reaches Qt
a Qt header reached from the chart geometry through a project header|chart/ChartGeometry.h|#include "vcl/Text.h"|chart/ChartGeometry.h: toolkit-free engine reaches Qt
EOF

# What the layers may do: what it is | the file | the planted line.
while IFS='|' read -r what file text; do
  check "$what passes" passes "$file" "$text"
done <<'EOF'
a standard thread in the component layer|vcl/Forms.cpp|void Wait(std::thread& t) { t.join(); }
a member named like a system call|vcl/Forms.cpp|void Shut(TForm* f) { f->close(); f->Close(); }
the program's name in the program's units|app/trelkin_.cpp|const char* kName = "varnelo";
EOF

report
