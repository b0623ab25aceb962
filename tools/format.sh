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
  # One clang-format process checks a batch of files (starting one a file cost more than the
  # check); each file it would change is named in its complaints. A run that fails with no such
  # complaint failed for another reason (a bad .clang-format, say), which is shown.
  status=0
  report=$(files | xargs -0 -n 100 -P "$jobs" clang-format --style=file --dry-run -Werror 2>&1) ||
    status=$?
  mapfile -t unformatted < <(printf '%s\n' "$report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
  if [ $status -ne 0 ] && [ ${#unformatted[@]} -eq 0 ]; then
    printf '%s\n' "$report"
    echo "clang-format failed"
    exit 1
  fi
  if [ ${#unformatted[@]} -ne 0 ]; then
    echo "${#unformatted[@]} files not formatted (tools/format.sh formats them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
  fi
  echo "format: $(files | tr -cd '\0' | wc -c) files formatted"
else
  files | xargs -0 -n 50 -P "$jobs" clang-format --style=file -i
fi
