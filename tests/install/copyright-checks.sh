# shellcheck shell=bash
# Sourced by the install and package checks (after tests/checks.sh): the licence in Debian's
# machine-readable copyright format.

# check_copyright FILE: Debian's own parser of the format (python3-debian) reads FILE without a
# complaint; every file comes under one licence, GPL-3+, whose paragraph holds the standard short
# text and points at Debian's copy of the licence.
check_copyright() {
  local file=$1 parsed
  parsed=$(/usr/bin/python3 - "$file" <<'PYTHON' 2>&1
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = Copyright(f, strict=True)
print("Upstream-Name:", c.header.upstream_name)
for p in c.all_files_paragraphs():
    print("Files:", " ".join(p.files), "|", p.license.synopsis, "|", p.copyright)
for p in c.all_license_paragraphs():
    print("License:", p.license.synopsis)
PYTHON
  ) || parsed="unreadable: $parsed"
  echo "$parsed"
  check "copyright: Debian's parser reads the format" grep -q "^Upstream-Name: Varnelo$" <<<"$parsed"
  check "copyright: every file under GPL-3+, with a holder" \
    grep -Eqx "Files: \* \| GPL-3\+ \| [0-9]{4} .+" <<<"$parsed"
  check "copyright: the licence GPL-3+ is written out" grep -qx "License: GPL-3+" <<<"$parsed"
  check "copyright: the standard short text" \
    grep -q "either version 3 of the License, or" "$file"
  check "copyright: Debian's copy of the licence" \
    grep -qF '"/usr/share/common-licenses/GPL-3"' "$file"
}
