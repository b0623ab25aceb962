#!/usr/bin/env bash
# Formats the tree's C++ files (the tracked *.cpp and *.h) in place with clang-format and the
# layout in .clang-format:
#   tools/format.sh          formats them
#   tools/format.sh --check  changes nothing; lists the files that are not formatted and fails if
#                            there are any (the format step of tools/test.sh)
# Debian's clang-format (tools/install-deps.sh) is the one the layout is checked with. A
# hand-aligned table that reads better as it stands goes between // clang-format off and on.
set -euo pipefail
cd "$(dirname "$0")/.."

files() { git ls-files -z -- '*.cpp' '*.h'; }
jobs=${JOBS:-$(nproc)}

if [ "${1:-}" = "--check" ]; then
  mapfile -t unformatted < <(files | xargs -0 -n 50 -P "$jobs" sh -c '
    for f in "$@"; do clang-format --style=file "$f" | cmp -s "$f" - || echo "$f"; done' sh | sort)
  if [ ${#unformatted[@]} -ne 0 ]; then
    echo "${#unformatted[@]} files not formatted (tools/format.sh formats them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
  fi
  echo "format: $(files | tr -cd '\0' | wc -c) files formatted"
else
  files | xargs -0 -n 50 -P "$jobs" clang-format --style=file -i
fi
