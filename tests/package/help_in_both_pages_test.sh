#!/usr/bin/env bash
# Every option that a program's --help lists (and each logbook-report command's --help) stands in both its
# manual pages: the English one and the Russian one (man/ru/).
# usage: help_in_both_pages_test.sh MAN_DIR LOGBOOK [LOGBOOK_REPORT]
set -euo pipefail
export LC_ALL=C LANGUAGE=  # the English --help, which the pages are checked against
. "$(dirname "$0")/lib.sh"
man_dir=$1 logbook=$2 report=${3:-}
status=0
check() {  # $1 program name, $2 the help text
  local help_options page missing
  help_options=$(option_names <<<"$2")
  [ -n "$help_options" ] || { echo "FAIL: $1: no options in --help" >&2; status=1; return; }
  for page in "$man_dir/$1.1" "$man_dir/ru/$1.1"; do
    missing=$(comm -23 <(echo "$help_options") <(render_text "$page" | option_names))
    if [ -n "$missing" ]; then
      echo "FAIL: $page lacks options of $1's --help: $(echo $missing)" >&2
      status=1
    fi
  done
}
check logbook "$("$logbook" --help)"
if [ -n "$report" ]; then
  all=$("$report" --help)
  for command in $(awk '/^[A-Za-z].*:$/ { in_list = ($0 == "Subcommands:"); next } in_list && /^  [a-z]/ { print $1 }' <<<"$all"); do
    all+=$'\n'$("$report" "$command" --help)
  done
  check logbook-report "$all"
fi
[ "$status" -eq 0 ] && echo "every option of --help in both manual pages"
exit "$status"
