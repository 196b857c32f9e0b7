#!/usr/bin/env bash
# Every C++ source and header of the tree as clang-format writes it (the tree's .clang-format). Prints the
# files that differ and exits 1 when there is one; `make format` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/install-deps.sh --test)" >&2; exit 1; }
mapfile -d '' files < <(find base console myio1 logfile logbook report tests bench fuzz -type f \
  \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)
# clang-format names each file that differs in its warnings ("FILE:LINE:COL: error: code should be ...").
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 >/dev/null |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#differ[@]} -ne 0 ]; then
  printf 'not as clang-format writes it: %s\n' "${differ[@]}"
  echo "run: make format"
  exit 1
fi
echo "format: ${#files[@]} files as clang-format writes them"
